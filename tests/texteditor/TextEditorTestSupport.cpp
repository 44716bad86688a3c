#include "TextEditorTestSupport.h"

#include "canvas/Globals.h"
#include "canvas/ZoomAdaptation.h"
#include "canvas/clsMoveableObjects.h"
#include "texteditor/Globals.h"

namespace texteditortest {
namespace {

// Holds references to the fixture's canvas and adaptCalls counter, so it must be uninstalled
// before the canvas is freed. Each zoom adaptation is counted, then passed on to the object model.
class Services final : public CanvasServices {
public:
    Services(platform::ImgxCanvas &c, int &adapts) : canvas_(c), adapts_(adapts) {}
    platform::ImgxCanvas &editorCanvas() override { return canvas_; }
    std::optional<TextRefusal> adaptObjectSizeToZoom(const QString &key) override
    {
        ++adapts_;
        return ::adaptObjectSizeToZoom(*gObjMoveableObjects(), key);
    }

private:
    platform::ImgxCanvas &canvas_;
    int &adapts_;
};

// Each entry reports a fixed call name. A dropped file reports "drop:" followed by its path, so
// tests can see which file was taken.
class Importers final : public texteditor::TextImporters {
public:
    explicit Importers(std::shared_ptr<RecordingSeams> r) : r_(std::move(r)) {}
    void listMp3(texteditor::TextEditorHost &e) override { r_->run("mp3", e); }
    void listPlaylist(texteditor::TextEditorHost &e) override { r_->run("m3u", e); }
    void listFiles(texteditor::TextEditorHost &e) override { r_->run("files", e); }
    void loadTextFromFile(texteditor::TextEditorHost &e, const QString &p) override { r_->run("drop:" + p, e); }

private:
    std::shared_ptr<RecordingSeams> r_;
};

class Wizard final : public texteditor::CdTrackListWizard {
public:
    explicit Wizard(std::shared_ptr<RecordingSeams> r) : r_(std::move(r)) {}
    void showModal(texteditor::TextEditorHost &e) override { r_->run("cddb", e); }

private:
    std::shared_ptr<RecordingSeams> r_;
};

class Effects final : public texteditor::TextEffectDialogs {
public:
    explicit Effects(std::shared_ptr<RecordingSeams> r) : r_(std::move(r)) {}
    void showShadow(texteditor::TextEditorHost &e) override { r_->run("shadow", e); }
    void showGradient(texteditor::TextEditorHost &e) override { r_->run("gradient", e); }

private:
    std::shared_ptr<RecordingSeams> r_;
};

} // namespace

void TextEditorTest::SetUp()
{
    ProgramTest::SetUp();
    // The static initialiser runs once per process, so the editor's state reset is registered
    // once, however many tests run.
    static const bool registered = [] {
        testsupport::addStateReset([] { texteditor::resetForTests(); });
        return true;
    }();
    (void)registered;
    canvas::resetForTests();
    texteditor::resetForTests();
    canvas = std::make_unique<platform::ImgxCanvas>();
    canvas->resize(500, 400);
    canvas->image()->blank(500, 400, 0xFFFFFF, 255, 6, platform::kNoUndo);
    CanvasServices::install(std::make_unique<Services>(*canvas, adaptCalls));
    auto &model = gObjMoveableObjects();
    model->Class_intialize();
    model->mObjBackground->mIgxCtrlRefToBackground = canvas.get();
    seams = std::make_shared<RecordingSeams>();
    platform::Seam<texteditor::TextImporters>::install(std::make_unique<Importers>(seams));
    platform::Seam<texteditor::CdTrackListWizard>::install(std::make_unique<Wizard>(seams));
    platform::Seam<texteditor::TextEffectDialogs>::install(std::make_unique<Effects>(seams));
}

void TextEditorTest::TearDown()
{
    // The services are reset before canvas.reset() because Services still refers to the canvas.
    platform::Seam<texteditor::TextImporters>::reset();
    platform::Seam<texteditor::CdTrackListWizard>::reset();
    platform::Seam<texteditor::TextEffectDialogs>::reset();
    CanvasServices::reset();
    canvas::resetForTests();
    canvas.reset();
    ProgramTest::TearDown();
}

std::unique_ptr<frmTextedit> TextEditorTest::open(bool newText)
{
    auto f = std::make_unique<frmTextedit>();
    f->mBoolNewText = newText;
    f->show();
    f->Form_Load();
    return f;
}

// Returns the union of 1×1 rects for every pixel with alpha above 0, or an empty QRect when there
// are none. For example, pixels at (2,3) and (5,7) give QRect(2,3,4,5).
QRect TextEditorTest::ink(const QImage &image)
{
    QRect r;
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 0)
                r |= QRect(x, y, 1, 1);
    return r;
}

} // namespace texteditortest

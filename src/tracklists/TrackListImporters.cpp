/*
 * Fills the text editor's edit box from outside: with the mp3 files a folder dialog picks, the
 * entries of an M3U or PLS playlist, the file and folder names of a folder, or the lines of a text
 * file. Each button import switches the editor's preview off, gathers lines, lets RowLimitPrompt
 * ask whether to go on past its limit, appends the lines and ends in finishImport. Every way out
 * switches the preview on again, whether the dialog was cancelled, the import finished or an
 * exception was caught. loadTextFromFile leaves the preview alone and writes the edit box only
 * once, at its end.
 */
#include "tracklists/TrackListImporters.h"

#include "core/AppError.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/libLanguage.h"
#include "core/mdlUtil.h"
#include "platform/ui/Choosers.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Screen.h"
#include "tracklists/FolderList.h"
#include "tracklists/Playlists.h"
#include "tracklists/TextLineReader.h"
#include "tracklists/TrackListRules.h"
#include "tracklists/frmChangeDirForm.h"
#include "tracklists/frmDirMp3.h"
#include "tracklists/frmM3UParameters.h"
#include "tracklists/mdlMp3.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace {

// The mouse pointer that listFiles shows while it reads the folder; it sets 0 again when it ends
// and in its exception path.
constexpr int kHourglass = 11;
// Put before the handler's name in each error report, as in "frmTextedit.cmdListM3U_Click".
const QString kSource = QStringLiteral("frmTextedit.");

// Lets the windows repaint during a long import, a few times a second.
class Yield {
public:
    Yield() { mTimer.start(); }
    void operator()()
    {
        // Called once per entry. Calling processEvents at every entry would slow a large import,
        // so events run at most about 25 times a second.
        if (mTimer.elapsed() >= 40) {
            QApplication::processEvents();
            mTimer.restart();
        }
    }

private:
    QElapsedTimer mTimer;
};

// Ends a button import: the preview comes back on and is drawn once.
void finishImport(texteditor::TextEditorHost &editor)
{
    // Switched on before doPreview, because doPreview draws nothing while the preview is disabled.
    editor.setPreviewEnabled(true);
    editor.doPreview();
}

// Tells the user why a file was not taken. True when there was such a reason.
bool toldRefusal(const TextLineReader &reader, const QString &path)
{
    const char *key = nullptr;
    const char *text = nullptr;
    // Any other refusal, including none at all and a file that could not be opened, gives no
    // message and false.
    switch (reader.refusal()) {
    case TextLineReader::Refusal::NotText:
        key = "MSG_NOT_A_TEXT_FILE";
        text = "@file@ is not a text file: nothing was taken from it.";
        break;
    case TextLineReader::Refusal::LineTooLong:
        key = "MSG_TEXT_LINE_TOO_LONG";
        text = "@file@ has a line longer than @kilobytes@ KB and is no track list: nothing was taken from it.";
        break;
    case TextLineReader::Refusal::TooLarge:
        key = "MSG_TEXT_FILE_TOO_LARGE";
        text = "@file@ is larger than @megabytes@ MB and is no track list: nothing was taken from it.";
        break;
    default:
        return false;
    }
    // The language file's text for the key, else the built-in text; the placeholders below are
    // filled in either way.
    QString message = getMessageText(QString::fromLatin1(key), QString::fromLatin1(text));
    // The limits are the reader's own, whatever the language file says.
    message.replace(QStringLiteral("@kilobytes@"), languageNumber(TextLineReader::kMaxLineBytes / 1024))
        .replace(QStringLiteral("@megabytes@"), languageNumber(TextLineReader::kMaxFileBytes / (1024 * 1024)))
        .replace(QStringLiteral("@file@"), QFileInfo(path).fileName());
    platform::Prompter::get().msgBox(message, platform::MsgStyle::Critical,
                                     gObjLanguageStore().getVar(QStringLiteral("ERRORS.ERR"), QStringLiteral("Error")));
    // The callers drop what they gathered when this is true.
    return true;
}

} // namespace

TrackListImporters::TrackListImporters() = default;
TrackListImporters::~TrackListImporters() = default;

void TrackListImporters::listMp3(texteditor::TextEditorHost &editor)
{
    // Switched off so that appending does not draw a preview for each line.
    editor.setPreviewEnabled(false);
    std::unique_ptr<frmDirMp3> dialog;
    try {
        dialog = std::make_unique<frmDirMp3>(editor.window());
        // An empty folder name means the dialog gave no choice: nothing is appended.
        if (dialog->DirName().isEmpty()) {
            dialog.reset();
            editor.setPreviewEnabled(true);
            return;
        }
        const TrackLineChoice c = dialog->parameters().choice();
        const QStringList paths = dialog->lstSelectedFilesWithPath;
        QStringList lines;
        RowLimitPrompt limit;
        Yield yield;
        for (const QString &path : paths) {
            yield();
            const QString name = QFileInfo(path).fileName();
            // Entries that are not mp3 files are skipped without counting against the row limit;
            // only appended captions are counted.
            if (name == QStringLiteral(".") || name == QStringLiteral(".."))
                continue;
            if (getExtension(path) == QStringLiteral("mp3"))
                lines.append(getMp3Caption(path, c.field1, c.sep1, c.field2, c.sep2, c.field3, QString()));
            else
                continue;
            // A No stops reading, but the captions gathered so far are still aligned and appended.
            if (!limit.countAndAsk())
                break;
        }
        // Aligns the tab-separated columns across all captions at once, so it must run after the
        // loop and not per line.
        alignTabColumns(lines);
        appendTrackLines(editor, lines, c.upper);
        dialog.reset();
        finishImport(editor);
    } catch (...) {
        dialog.reset();
        reportError(QStringLiteral("ERR_TEXTIMPORT_MP3"), kSource + QStringLiteral("cmdListMp3_Click"));
        editor.setPreviewEnabled(true);
    }
}

void TrackListImporters::listPlaylist(texteditor::TextEditorHost &editor)
{
    editor.setPreviewEnabled(false);
    try {
        platform::FileDialogRequest request;
        request.title = getMessageText(QStringLiteral("MSG_OPEN_PLAYLIST"), QStringLiteral("Playlist Öffnen"));
        request.filter = QStringLiteral("M3U-Playlists (*.m3u)|*.m3u|PLS-Playlist (*.pls)|*.pls");
        request.initialDir = startFolderOr(gStrMyMusicPath);
        const auto chosen = platform::Choosers::get().chooseFile(request);
        if (!chosen || chosen->path.isEmpty()) {
            // The parameters dialog is dropped here but kept after its own cancel below, so the
            // next import shows that instance again.
            mFrmM3UParameters.reset();
            editor.setPreviewEnabled(true);
            return;
        }
        // Created on first use only; each finished or failed import resets it.
        if (!mFrmM3UParameters)
            mFrmM3UParameters = std::make_unique<frmM3UParameters>(editor.window());
        mFrmM3UParameters->showModal();
        if (mFrmM3UParameters->mBoolCancelled) {
            editor.setPreviewEnabled(true);
            return;
        }
        const TrackLineChoice c = mFrmM3UParameters->parameters().choice();
        const QString playlist = chosen->path;
        const QString folder = QFileInfo(playlist).absolutePath();
        // The playlist is read a line at a time, and no further than the answer to the
        // question after the 22nd entry allows; one larger than any playlist is refused
        // before the question.
        PlaylistEntryFilter filter(getExtension(playlist));
        TextLineReader reader;
        QStringList lines;
        RowLimitPrompt limit;
        Yield yield;
        // Nothing is read unless the filter may hold entries, the file opened and the reader
        // allows the whole file; a refusal is reported after the loop.
        if (filter.mayHoldEntries() && reader.open(playlist) && reader.mayReadAll()) {
            while (filter.mayHoldEntries()) {
                const std::optional<QString> line = reader.next();
                if (!line)
                    break;
                const std::optional<QString> entry = filter.entry(*line);
                if (!entry)
                    continue;
                yield();
                const QString path = localPathOfEntry(*entry, folder);
                // An entry with no local path becomes the error text as its line, so the list
                // keeps one line for each entry.
                lines.append(path.isEmpty() ? getErrorText(QStringLiteral("ERR_NOID3"), QStringLiteral("ERROR"))
                                            : getMp3Caption(path, c.field1, c.sep1, c.field2, c.sep2, c.field3, QString()));
                // Recorded before countAndAsk so that the check below is true only at the entry
                // where the question was first answered Yes.
                const bool askedBefore = limit.asked();
                if (!limit.countAndAsk())
                    break;
                // Yes to the question: the rest is read only when the whole file may be.
                if (!askedBefore && limit.asked() && !reader.mayReadAll())
                    break;
            }
        }
        // A refusal found while reading discards even the lines already gathered; appendTrackLines
        // then gets an empty list.
        if (toldRefusal(reader, playlist))
            lines.clear();
        appendTrackLines(editor, lines, c.upper);
        mFrmM3UParameters.reset();
        finishImport(editor);
    } catch (...) {
        mFrmM3UParameters.reset();
        reportError(QStringLiteral("ERR_TEXTIMPORT_PLAYLIST"), kSource + QStringLiteral("cmdListM3U_Click"));
        editor.setPreviewEnabled(true);
    }
}

void TrackListImporters::listFiles(texteditor::TextEditorHost &editor)
{
    // Taken before the dialog opens; it decides whether the appended names start with a line
    // break.
    const bool wasEmpty = editor.text().isEmpty();
    editor.setPreviewEnabled(false);
    std::unique_ptr<frmChangeDirForm> dialog;
    platform::Screen &screen = platform::Screen::get();
    try {
        dialog = std::make_unique<frmChangeDirForm>(editor.window());
        const QString chosen = dialog->DirName();
        if (chosen.isEmpty()) {
            dialog.reset();
            editor.setPreviewEnabled(true);
            return;
        }
        const QString folder = addBackslash(chosen);
        screen.setMousePointer(kHourglass);
        const bool keepExt = dialog->chkFileExtension->isChecked();
        // A type such as "*.txt" becomes "txt", and "*.*" becomes "*", which takes every file.
        QString type = dialog->cboFileTypes->currentText();
        type.remove(QStringLiteral("*."));
        // The options are folders at 0, files at 1 and both at 2.
        const bool folders = dialog->optSelection[0]->isChecked() || dialog->optSelection[2]->isChecked();
        const bool files = dialog->optSelection[1]->isChecked() || dialog->optSelection[2]->isChecked();
        const bool upper = dialog->chkUCase->isChecked();
        // The dialog is released once its choices are copied, before the possibly long folder
        // read.
        dialog.reset();

        // Sorted by name, ignoring case; "." and ".." never appear.
        const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot,
                                                                 QDir::Name | QDir::IgnoreCase);
        QStringList taken;
        RowLimitPrompt limit;
        Yield yield;
        for (const QFileInfo &entry : entries) {
            yield();
            QString name = entry.fileName();
            if (upper)
                name = name.toUpper();
            if (entry.isDir()) {
                if (!folders)
                    continue;
            } else {
                // With type "*" every file is taken; otherwise only files whose extension equals
                // the type.
                if (!files || (type != QStringLiteral("*") && getExtension(name) != type))
                    continue;
                if (!keepExt)
                    name = stripExtension(name);
            }
            taken.append(name);
            if (!limit.countAndAsk())
                break;
        }
        if (!taken.isEmpty()) {
            // For names "a" and "b" this gives "\r\na\r\nb"; into an empty box, the leading break
            // is removed and the result is "a\r\nb".
            QString text = QStringLiteral("\r\n") + taken.join(QStringLiteral("\r\n"));
            if (wasEmpty)
                text.remove(0, 2);
            editor.setText(editor.text() + text);
        }
        editor.focusTextAtEnd();
        finishImport(editor);
        // The default pointer is set again only after the preview was drawn.
        screen.setMousePointer(0);
    } catch (...) {
        screen.setMousePointer(0);
        dialog.reset();
        reportError(QStringLiteral("ERR_TEXTIMPORT_FILESFOLDERS"), kSource + QStringLiteral("cmdListFiles_Click"));
        editor.setPreviewEnabled(true);
    }
}

void TrackListImporters::loadTextFromFile(texteditor::TextEditorHost &editor, const QString &path)
{
    try {
        // Anything that is not a regular file, such as a folder, is ignored without a message.
        if (!QFileInfo(path).isFile())
            return;
        // Line by line: what comes before the question after the 22nd line, the rest only on
        // Yes. A file that is no text, or larger than any track list, is refused before anything
        // is taken and before the question.
        TextLineReader reader;
        // Only a file that cannot be opened becomes an exception and an error report; other
        // refusals are told by toldRefusal.
        if (!reader.open(path) && reader.refusal() == TextLineReader::Refusal::CannotOpen)
            throw AppError(ErrNo::PermissionDenied,
                           getMessageText(QStringLiteral("MSG_TEXT_FILE_NOT_OPENED"), QStringLiteral("@file@ cannot be opened."))
                               .replace(QStringLiteral("@file@"), QFileInfo(path).fileName()));
        if (!reader.mayReadAll()) {
            toldRefusal(reader, path);
            return;
        }
        // The lines are joined as they come, after what the edit box holds.
        QString text = editor.text();
        // Example: a box holding "x" plus the lines "a" and "b" gives "x\r\na\r\nb"; an empty box
        // gives "a\r\nb".
        const qsizetype before = text.size();
        int taken = 0;
        RowLimitPrompt limit;
        while (const std::optional<QString> line = reader.next()) {
            const bool askedBefore = limit.asked();
            // Asked before each line is added, with the count taken so far; a No keeps the lines
            // before it.
            if (!limit.askBeforeNext(taken))
                break;
            if (!askedBefore && limit.asked() && !reader.mayReadAll())
                break;
            if (taken > 0 || before > 0)
                text += QStringLiteral("\r\n");
            text += *line;
            ++taken;
        }
        // A refusal found while reading, or a file without lines, leaves the edit box exactly as
        // it was.
        if (toldRefusal(reader, path) || taken == 0)
            return;
        // One setText for the whole result, so the box changes only after the whole read
        // succeeded.
        editor.setText(text);
    } catch (...) {
        reportError(QStringLiteral("ERR_LOADTEXTFILE"), kSource + QStringLiteral("loadTextFromFile"));
    }
}

// Hands the editor the importers through the TextImporters interface; it owns the returned object.
std::unique_ptr<texteditor::TextImporters> makeTrackListImporters() { return std::make_unique<TrackListImporters>(); }

// What reading a photo through the picture reader costs beside reading it in the program with
// Qt's reader: JPEGs and PNGs of 2 and 12 megapixels, each loaded through a helper that the
// program started while it was idle (as a user clicks through a folder, a moment apart),
// through one started for the load (the first load of a session), and a 2-megapixel one just
// after a 24-megapixel one; in turns with QImageReader reading the same file in this process
// into the same format. Both sides end when every page of the pixels has been touched, as the
// program does when it shows the picture (which it keeps: letting go of it is not timed). And the image browser's held key: the previews of 30
// photos back to back, through the helper against the same decoder in this process.
//
// Each row runs on one CPU, or on two, the same for both sides: the program's thread is kept to
// them, and the helpers it starts inherit that. A row of two CPUs is there only where the
// program may use two. The bound of each row is checked on the median of the ratios of single
// turns: turns are taken in batches until the medians of two batches in a row agree within a
// tenth, and the row shows the spread of its ratios. Bounds: with the program idle before the
// load, 1.05 times Qt's reader (on one CPU 1.10 just after a larger picture); with no helper
// ready 1.5 times (2 times for 2 megapixels, where the helper's start weighs most); the held
// key 1.3 times the decoder in this process. Two CPUs gain the helper little: it decodes as Qt's
// reader does, on one of them, and only the memory of a large picture is made beside it.
#include "platform/imaging/ImageDecoding.h"
#include "platform/imaging/PictureReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sched.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kBatch = 15;
constexpr int kMaxBatches = 6;
constexpr double kAgreement = 0.10;
// The rest before each timed load: long enough for a helper started when the program became
// idle to be ready and waiting.
constexpr int kRestMs = 120;
constexpr int kHeldKeyPhotos = 30;
constexpr int kHeldKeyBatch = 7;

const QTemporaryDir &scratch()
{
    static const QTemporaryDir dir;
    return dir;
}

// A picture with the detail of a photo: smooth shapes, edges and a little noise, so that it
// compresses as photos do (about 2-3 bits a pixel as a JPEG of quality 90, 2-3 bytes as a PNG).
QImage photoLike(int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    QRandomGenerator noise(42);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        const double fy = double(y) / height;
        for (int x = 0; x < width; ++x) {
            const double fx = double(x) / width;
            const int n = int(noise.bounded(12)) - 6;
            const int r = int(128 + 90 * std::sin(fx * 9 + fy * 3)) + n;
            const int g = int(128 + 80 * std::cos(fy * 7 - fx * 2)) + n;
            const int b = ((x / 97 + y / 61) % 2 ? 60 : 190) + n;
            row[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    return img;
}

QString photo(int megapixels, const char *format)
{
    const QString path = scratch().filePath(QStringLiteral("photo-%1.%2").arg(megapixels).arg(QLatin1String(format)));
    if (!QFile::exists(path)) {
        // 3:2, as cameras take them.
        const int height = int(std::lround(std::sqrt(megapixels * 1e6 / 1.5)));
        QImageWriter writer(path, format);
        writer.setQuality(90);
        writer.write(photoLike(height * 3 / 2, height));
    }
    return path;
}

// Every page of the pixels is read, as drawing the picture does.
void touch(const QImage &img)
{
    const uchar *bits = img.constBits();
    volatile uchar sum = 0;
    for (qsizetype i = 0; i < img.sizeInBytes(); i += 4096)
        sum = sum + bits[i];
}

double timedMs(const std::function<bool()> &load)
{
    QElapsedTimer t;
    t.start();
    const bool ok = load();
    return ok ? double(t.nsecsElapsed()) / 1e6 : std::nan("");
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? std::nan("") : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The CPUs the program may use as it was started (taskset's, say).
const cpu_set_t &allowedCpus()
{
    static const cpu_set_t allowed = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        sched_getaffinity(0, sizeof set, &set);
        return set;
    }();
    return allowed;
}

// Keeps this thread, and the helpers it starts from now on, to the last count of those CPUs.
bool pinTo(int count)
{
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    int pinned = 0;
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0 && pinned < count; --cpu)
        if (CPU_ISSET(cpu, &allowedCpus())) {
            CPU_SET(cpu, &chosen);
            ++pinned;
        }
    return pinned == count && sched_setaffinity(0, sizeof chosen, &chosen) == 0;
}

// The program idle for a while: what its event loop has waiting is done (a helper is started
// for the next load), then nothing.
void rest()
{
    QCoreApplication::processEvents();
    usleep(kRestMs * 1000);
}

// Each side's load into img, which the caller lets go of once the load is timed: a picture
// shown is kept.
bool ourLoad(const QString &path, QImage &img)
{
    const bool ok = platform::loadImageFile(path, img).ok;
    touch(img);
    return ok;
}

bool theirLoad(const QString &path, QImage &img)
{
    QImageReader reader(path);
    reader.setAllocationLimit(0);
    img = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    touch(img);
    return !img.isNull();
}

// Takes turns of ours() and theirs(), each giving its ms, in batches until the medians of the
// ratios of two batches in a row agree; reports the medians and fails past bound.
void compare(benchmark::State &state, int cpus, double bound, const std::function<double()> &ours,
             const std::function<double()> &theirs, int batchTurns = kBatch)
{
    if (!pinTo(cpus)) {
        state.SkipWithError("the CPUs cannot be had");
        return;
    }
    std::vector<double> oursMs, theirsMs, ratios;
    double previous = std::nan("");
    for (auto _ : state) {
        for (int batches = 0; batches < kMaxBatches; ++batches) {
            std::vector<double> batch;
            for (int i = 0; i < batchTurns; ++i) {
                const double o = ours();
                const double t = theirs();
                if (std::isnan(o) || std::isnan(t)) {
                    state.SkipWithError("a load failed");
                    return;
                }
                oursMs.push_back(o);
                theirsMs.push_back(t);
                ratios.push_back(o / t);
                batch.push_back(o / t);
            }
            const double m = median(batch);
            if (!std::isnan(previous) && std::abs(m - previous) <= kAgreement * std::max(m, previous))
                break;
            previous = m;
        }
    }
    const double ratio = median(ratios);
    state.counters["cpus"] = cpus;
    state.counters["ours_ms"] = median(oursMs);
    state.counters["theirs_ms"] = median(theirsMs);
    state.counters["ratio"] = ratio;
    state.counters["spread"] = (*std::max_element(ratios.begin(), ratios.end()) -
                                *std::min_element(ratios.begin(), ratios.end())) / ratio;
    state.counters["turns"] = double(ratios.size());
    if (ratio > bound)
        state.SkipWithError(QStringLiteral("%1 times the program's own decoding (%2 against %3 ms), more than %4")
                                .arg(ratio, 0, 'f', 2)
                                .arg(median(oursMs), 0, 'f', 1)
                                .arg(median(theirsMs), 0, 'f', 1)
                                .arg(bound)
                                .toStdString()
                                .c_str());
}

enum class Before { Idle, NoReader, LargerPicture };

void BM_LoadPhoto(benchmark::State &state, int cpus, int megapixels, const char *format, Before before, double bound)
{
    const QString path = photo(megapixels, format);
    const QString larger = before == Before::LargerPicture ? photo(24, format) : QString();
    // Each side starts from the same rest: the helper started when the program became idle is
    // ready by then, or ended (and gone) where none is to be ready.
    const auto turn = [&](bool (*load)(const QString &, QImage &)) {
        if (!larger.isEmpty()) {
            rest();
            QImage large;
            load(larger, large);
        }
        rest();
        if (before == Before::NoReader)
            platform::endSparePictureReader();
        QImage img;
        return timedMs([&] { return load(path, img); });
    };
    compare(
        state, cpus, bound, [&] { return turn(ourLoad); }, [&] { return turn(theirLoad); });
}

// The image browser with a key held down: the previews of photos one after the other, the
// event loop running once between two of them, as between two repeats of a key.
void BM_BrowserHeldKey(benchmark::State &state, int cpus, double bound)
{
    QStringList photos;
    const QString source = photo(12, "jpg");
    for (int i = 0; i < kHeldKeyPhotos; ++i) {
        const QString copy = scratch().filePath(QStringLiteral("held-%1.jpg").arg(i));
        if (!QFile::exists(copy))
            QFile::copy(source, copy);
        photos << copy;
    }
    // The size the browser shows a 3:2 photo at.
    const auto targetFor = [](QSize) { return QSize(181, 121); };
    const auto walk = [&](const auto &preview) {
        rest();
        return timedMs([&] {
            for (const QString &p : photos) {
                QImage img;
                QSize original;
                if (!preview(p, img, original))
                    return false;
                touch(img);
                QCoreApplication::processEvents();
            }
            return true;
        });
    };
    compare(
        state, cpus, bound,
        [&] {
            return walk([&](const QString &p, QImage &img, QSize &original) {
                return platform::loadPreviewFile(p, targetFor, img, original).ok;
            });
        },
        [&] {
            return walk([&](const QString &p, QImage &img, QSize &original) {
                return platform::decodePreviewFile(p, targetFor, img, original).ok;
            });
        },
        kHeldKeyBatch);
}

void registerRow(const std::string &name, const std::function<void(benchmark::State &)> &run)
{
    benchmark::RegisterBenchmark(name.c_str(), [run](benchmark::State &s) { run(s); })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}

} // namespace

void registerLoadingBenchmarks()
{
    for (const int cpus : {1, 2}) {
        if (CPU_COUNT(&allowedCpus()) < cpus)
            continue;
        const std::string on = "/" + std::to_string(cpus) + "cpu";
        for (const char *format : {"jpg", "png"}) {
            for (const int mp : {2, 12}) {
                const std::string photoName = std::string("BM_LoadPhoto/") + format + "/" + std::to_string(mp) + "MP";
                const double idleBound = 1.05;
                registerRow(photoName + "/idle" + on, [=](benchmark::State &s) {
                    BM_LoadPhoto(s, cpus, mp, format, Before::Idle, idleBound);
                });
                const double freshBound = mp == 2 ? 2.0 : 1.5;
                registerRow(photoName + "/fresh" + on, [=](benchmark::State &s) {
                    BM_LoadPhoto(s, cpus, mp, format, Before::NoReader, freshBound);
                });
            }
            const double afterBound = cpus == 1 ? 1.10 : 1.05;
            registerRow(std::string("BM_LoadPhoto/") + format + "/2MP/after24MP" + on, [=](benchmark::State &s) {
                BM_LoadPhoto(s, cpus, 2, format, Before::LargerPicture, afterBound);
            });
        }
        registerRow("BM_BrowserHeldKey/30photos" + on, [=](benchmark::State &s) { BM_BrowserHeldKey(s, cpus, 1.3); });
    }
}

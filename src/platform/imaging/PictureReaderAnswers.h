#pragma once
// What a load through the picture reader says, from what its helper answered and how the helper
// ended: the program's own words for each way, with what the helper adds as a plain detail.
// The program's side of the reader (PictureReader.cpp) uses these; nothing else does.
#include "platform/imaging/ImageCodecs.h"
#include "platform/imaging/PictureReader.h"
#include "platform/imaging/PictureReaderProtocol.h"
#include "platform/process/HelperChannel.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

namespace platform::readeranswers {

#ifdef PELMORA_SANITIZED
// The exit code of a sanitizer's report (and of its memory limit) in the helper.
inline constexpr int kSanitizerExitCode = 86;
#endif

QString systemError(int error);
CodecResult tooSlow();
CodecResult outOfMemory();
CodecResult brokenAnswer(const QString &why);
// A helper that could not be started, or ended before it was ready: why, in few words (the
// program's message says the rest), with the first line it wrote, as a plain detail.
CodecResult brokenReader(QString why, const QByteArray &said = {});

// What the helper said of a load: whether it got ready, its result, and of a preview the size
// it announced and the size it was told to decode at.
struct Answers {
    bool ready = false;
    std::optional<readerproto::Result> result;
    QSize target, announced;
};

// The helper's answers, read until its result, until one it may not give (or not then), or
// until the deadline.
Answers receiveAnswers(int socket, const readerproto::Request &request, const std::function<QSize(QSize)> &targetFor,
                       const QElapsedTimer &wall, int deadlineMs, const helper::Pump &pump);

// How a helper that gave no picture ended, as the program saw it.
struct HelperEnding {
    helper::Ending ending;
    bool pastDeadline = false; // it gave no result within the deadline
    bool noticed = false;      // it said that an allocation failed
    double cpu = 0;
    qint64 peak = 0;
};


// What a load whose helper gave no picture says, from what the helper said and how it ended;
// errors is the helper's standard error.
CodecResult unreadPicture(const Answers &said, const HelperEnding &e, const PictureReaderLimits &limits,
                          const QString &name, int errors);

} // namespace platform::readeranswers

#pragma once
// The program's side of the reader factory: a picture reader helper started once, while the
// program is idle, that loads what every reader loads (Qt and the usual decoders, which takes
// a started helper about ten milliseconds) and then only makes readers: each one a copy of the
// factory (a fork, under a millisecond), made the program's own child as a started helper is,
// given the descriptors the program hands it, that goes on as a started reader does (it says it
// is ready, takes its limits and its request, and shuts itself in before it sees a picture).
// The factory itself reads no picture: it takes the program's requests for readers and nothing
// else, and ends with the program.
//
// A factory serves one helper file (as it was when the factory started) and one setting (the
// environment and limits of its readers); where either changed, readers are started from the
// file again until keep() starts another factory.
#include "platform/process/HelperChannel.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace platform::readerfactory {

// Starts a factory for program and setting unless one runs; limit sets the limits of its process
// (a reader's), false when it could not. environment is the readers' (see helper::start).
void keep(const QString &program, const QByteArray &setting, const std::vector<QByteArray> &environment,
          const std::function<bool(pid_t)> &limit);

// A reader made by the factory of program and setting, with the descriptors of extraFds as
// helper::start hands them on, and arguments after its name. A process id of -1 where there is
// no such factory, it is not ready yet, or it failed (then it is ended).
helper::Started make(const QString &program, const QByteArray &setting,
                     const std::vector<std::pair<int, int>> &extraFds, const std::vector<QByteArray> &arguments);

// Ends the factory, if there is one.
void end();

// The factory's side, in the helper: makes readers until the program is gone. In a reader it
// returns with a reader's arguments in arguments (its name first) and true; in the factory,
// once the program is gone, with false.
bool runFactory(std::vector<QByteArray> &arguments);

} // namespace platform::readerfactory

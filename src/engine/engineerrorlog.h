#pragma once

#include <QString>

// Where the engine's pieces record the failures they step over (the mailing
// goes on past them). The running engine implements it and reports each
// failure through its ErrorLogged signal.
class EngineErrorLog
{
  public:
    virtual ~EngineErrorLog() = default;
    virtual void logEngineError(const QString &location, int number, const QString &description) = 0;
};

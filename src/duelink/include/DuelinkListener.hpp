#pragma once

#include "AiId.hpp"
#include "AiName.hpp"
#include "GameId.hpp"
#include "Username.hpp"

#include <string>

// What the network game client reports. Arguments passed by reference live
// only for the call: a listener that keeps one copies it. Most events arrive
// on the client's I/O thread, so no operation may let an exception escape.
class DuelinkListener {
public:
    virtual ~DuelinkListener() {}

    virtual void started() = 0;
    virtual void stopped() = 0;
    virtual void connecting() = 0;
    virtual void connected() = 0;
    virtual void connectFailed(const std::string& reason) = 0;
    virtual void disconnected() = 0;
    virtual void loggedIn() = 0;
    virtual void error(const std::string& reason) = 0;
    virtual void aiAvailable(const AiId& aiId, const Username& username, const AiName& aiName) = 0;
    virtual void aiUnavailable(const AiId& aiId) = 0;
    virtual void gameStarted(int gameNumber, const GameId& gameId) = 0;
    virtual void gameRequest(const GameId& gameId, const AiName& aiName, bool isBlack, const Username& opponentUsername,
                             const AiName& opponentAiName) = 0;
    virtual void gameAbandoned(const GameId& gameId) = 0;
    virtual void gameMove(const GameId& gameId, int x, int y) = 0;
    // Part of the interface only: the client drops a received PONG.
    virtual void pongReceived() = 0;
};

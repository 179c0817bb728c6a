#pragma once

#include "AiId.hpp"
#include "AiName.hpp"
#include "ConnectionStatus.hpp"
#include "GamePlayer.hpp"
#include "Username.hpp"

#include <QObject>

#include <map>
#include <memory>

// The players one can choose: the human and the local AIs under fixed indexes, and the
// network AIs under indexes that are never given twice, following the server's announcements.
class GamePlayerCollection : public QObject {
    Q_OBJECT

public:
    GamePlayerCollection();
    ~GamePlayerCollection() override;

    GamePlayerCollection(const GamePlayerCollection&) = delete;
    GamePlayerCollection& operator=(const GamePlayerCollection&) = delete;

    void loadLocalPlayers();

    int getLocalPlayerCount() const;
    int getNetworkPlayerCount() const;
    // An index that is not there gives the fallback player.
    const GamePlayer& getLocalPlayer(int localPlayerIndex) const;
    const GamePlayer& getNetworkPlayer(int networkPlayerIndex) const;

    // Handlers of the server connection's signals of the same names.
    void onConnectionStatusChanged(ConnectionStatus status);
    void onNetworkAiAvailable(const AiId& aiId, const Username& username, const AiName& aiName);
    void onNetworkAiUnavailable(const AiId& aiId);

signals:
    void onLocalPlayerAdded(int localPlayerIndex, const GamePlayer& player);
    void onNetworkPlayerAdded(int networkPlayerIndex, const GamePlayer& player);
    void onNetworkPlayerRemoved(int networkPlayerIndex);

private:
    std::map<int, std::unique_ptr<GamePlayer>> localPlayers;
    int nextNetworkPlayerIndex;
    std::map<int, std::unique_ptr<GamePlayer>> networkPlayers;
    std::unique_ptr<GamePlayer> unavailablePlayer;
};

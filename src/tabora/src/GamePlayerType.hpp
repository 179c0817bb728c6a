#pragma once

// The kind of a player: the human at the screen, a local AI, or an AI offered over the server.
enum class GamePlayerType : int {
    human = 0,
    ai = 1,
    network = 2,
};

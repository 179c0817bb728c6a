#include "GridoraStateFactory.hpp"

#include "OthelloException.hpp"
#include "OthelloGameState.hpp"

#include <sstream>

std::unique_ptr<GridoraState> GridoraStateFactory::makeNewGameState(int width, int height)
{
    // The rules are written for the standard board only; any other size is
    // refused rather than silently played on 8 by 8.
    if (width != BitboardOthelloBoard::size || height != BitboardOthelloBoard::size) {
        std::ostringstream reason;
        reason << "only an 8 by 8 board is supported, not " << width << " by " << height;
        throw OthelloException(reason.str());
    }
    return std::make_unique<OthelloGameState>();
}

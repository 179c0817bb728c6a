#pragma once

// The id that local players and games without a network id carry, as AiId
// and GameId text.
inline constexpr char NIL_ID_TEXT[] = "00000000-0000-0000-0000-000000000000";

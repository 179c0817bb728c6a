# The protocol's message classes, value types, parser and formatter, which do
# no I/O. A list rather than a target: the fuzz project, a project of its own
# built with clang and fuzzing flags, compiles these sources too.
set(duelink_protocol_sources
    ${CMAKE_CURRENT_LIST_DIR}/src/AiAvailableMessage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/AiId.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/AiName.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/AiUnavailableMessage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/DuplicateUserMessage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/GameAbandonedMessage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/GameEndedMessage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/GameId.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/GameMoveMessage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/GameRequestMessage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/GameStartMessage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/GameStartedMessage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/OthelloHelloMessage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/OthelloMessage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/OthelloMessageFormatter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/OthelloMessageParser.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/PingMessage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/PongMessage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/ProtocolVersion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/UnsupportedProtocolVersionMessage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/Username.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/WelcomeUserMessage.cpp
)

// Feeds arbitrary bytes to the parser as one line. Every input must give a
// message or one of the documented exceptions; anything else escapes and is
// reported as a crash. A message that formats without a backslash or a
// doubled quote must also read back to the same text.
#include "InvalidAiIdException.hpp"
#include "InvalidAiNameException.hpp"
#include "InvalidGameIdException.hpp"
#include "InvalidProtocolVersionException.hpp"
#include "InvalidUsernameException.hpp"
#include "OthelloMessage.hpp"
#include "OthelloMessageFormatter.hpp"
#include "OthelloMessageParseException.hpp"
#include "OthelloMessageParser.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

std::unique_ptr<OthelloMessage> tryParse(const std::string& line)
{
    OthelloMessageParser parser;
    try {
        return parser.parse(line);
    } catch (const OthelloMessageParseException&) {
    } catch (const InvalidAiIdException&) {
    } catch (const InvalidGameIdException&) {
    } catch (const InvalidAiNameException&) {
    } catch (const InvalidProtocolVersionException&) {
    } catch (const std::out_of_range&) {
    }
    return nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string line(reinterpret_cast<const char*>(data), size);
    const std::unique_ptr<OthelloMessage> message = tryParse(line);
    if (!message) {
        return 0;
    }
    OthelloMessageFormatter formatter;
    const std::string written = formatter.format(*message);
    if (written.empty()) {
        std::abort();
    }
    if (written.find('\\') == std::string::npos && written.find("\"\"") == std::string::npos) {
        const std::unique_ptr<OthelloMessage> reread = tryParse(written);
        if (!reread || formatter.format(*reread) != written) {
            std::abort();
        }
    }
    return 0;
}

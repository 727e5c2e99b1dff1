#pragma once
// The status fields of the mouse panel that show the connection: its state,
// the connection time and the clock.
#include <cstdint>
#include <string>
#include <string_view>

namespace zz {

// Bits of showStatus: which fields to draw.
enum StatusFieldBits : uint16_t {
    StatusState = 0x02,        // "ONLINE" or "OFFLINE" (offline also clears the time)
    StatusDialling = 0x04,     // "ANWAHL ..." in the state field
    StatusClock = 0x08,        // the clock
    StatusConnectTime = 0x10,  // time since the connection was made
    StatusTiff = 0x80,         // "TIFF ..." in the state field
};

enum class StatusField : uint8_t { State, ConnectTime, Clock };

inline constexpr std::string_view kStatusOnline = "ONLINE";
inline constexpr std::string_view kStatusOffline = "OFFLINE";
inline constexpr std::string_view kStatusDialling = "ANWAHL ...";
inline constexpr std::string_view kStatusTiff = "TIFF ...";
inline constexpr std::string_view kStatusNoTime = "00.00.00";

// Where the panel draws the fields. The panel owns their geometry; each
// call replaces the whole field (background first).
class StatusFieldSink {
public:
    virtual ~StatusFieldSink() = default;
    // False while there is no panel or a window covers it.
    virtual bool statusFieldsShown() const = 0;
    virtual void drawStatusField(StatusField field, std::string_view text, uint8_t foreground,
                                 uint8_t background) = 0;
};

// "hh:mm:ss" with leading zeros; from a day and a second on (86,401 s) and
// for negative spans "00:00:00".
std::string connectionTimeText(int64_t seconds);
// "hh:mm:ss" of a time of day.
std::string clockText(int hour, int minute, int second);

}  // namespace zz

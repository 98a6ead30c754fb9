#pragma once
// The texts the site link shows and sends, as the operators and the other site know them.
#include <string_view>

namespace datalink {

// Titles.
inline constexpr std::string_view kHostingTitle = "  MODEM HOSTING";  // messages of the host
inline constexpr std::string_view kHostDialogTitle = "  MODEM DATA HOSTING";
inline constexpr std::string_view kRemoteTitle = "  MODEM DATA REMOTE";  // caller's dialog and messages

// Host status texts.
inline constexpr std::string_view kWaitingFirst = "WAITING FOR CLIENT...";
inline constexpr std::string_view kWaitingAgain = "WAITING FOR CLIENT !";
inline constexpr std::string_view kCommunication = "COMMUNICATION...";
inline constexpr std::string_view kConnection = "CONNECTION...";

// Host status lines (each sent with carriage return and line feed, no checksum).
inline constexpr std::string_view kReadError = "<< READ ERROR >>";
inline constexpr std::string_view kIncorrectPassword = "<< INCORRECT PASSWORD >>";
inline constexpr std::string_view kCompleted = "<< COMPLETED >>";
inline constexpr std::string_view kIncompleted = "<< INCOMPLETED >>";

// Caller.
inline constexpr std::string_view kDataPulling = "DATA PULLING...";
inline constexpr std::string_view kPullingError = "PULLING ERROR !";
inline constexpr std::string_view kIncompletedEntry = "INCOMPLETED ENTRY !";
inline constexpr std::string_view kPullingIncompleted = "PULLING INCOMPLETED !";
inline constexpr std::string_view kReceive = "RECEIVE:";
// Asked before a pull with USER TABLE ticked in the dialog; Yes replaces this site's users.
inline constexpr std::string_view kReplaceUsers =
    "REPLACE THE USERS, PASSWORDS AND RIGHTS OF THIS SITE BY THOSE OF THE HOST ?";
// The message of a pull that ended well.
inline constexpr std::string_view kPullCompleted = "RECEIVE:<< COMPLETED >>";

// The acknowledgement of a record line.
inline constexpr std::string_view kAck = "OK\r\n";

}  // namespace datalink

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

// Host status texts of a refused caller and of a user table kept back.
// "REFUSED USER ADMIN FROM 192.0.2.7": a wrong password (or user code, or right).
inline constexpr std::string_view kRefusedUser = "REFUSED USER ";
inline constexpr std::string_view kRefusedFrom = " FROM ";
// The user table goes only to a caller who may administer users here too.
inline constexpr std::string_view kUsersNotSent = "USER TABLE NOT SENT: NO RIGHT TO USERS";
// The audit record of a refused caller: the user code and the caller's address.
inline constexpr std::string_view kRefusedCallerRecord = "LINK CALLER REFUSED";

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
// Why a pull could not start: the host's line is taken by another call (a modem's
// "BUSY", a listening host that closed the call at once); the modem refused to dial
// ("DELAYED"); nobody answered (no "ATA" over a cable, no "CONNECT", "NO CARRIER").
inline constexpr std::string_view kLineBusy = "LINE BUSY !";
inline constexpr std::string_view kCallRefused = "CALL REFUSED !";
inline constexpr std::string_view kNoAnswer = "NO ANSWER !";
// Asked before a pull with USER TABLE ticked in the dialog; Yes replaces this site's users.
inline constexpr std::string_view kReplaceUsers =
    "REPLACE THE USERS, PASSWORDS AND RIGHTS OF THIS SITE BY THOSE OF THE HOST ?";
// The message of a pull that ended well.
inline constexpr std::string_view kPullCompleted = "RECEIVE:<< COMPLETED >>";

// The acknowledgement of a record line.
inline constexpr std::string_view kAck = "OK\r\n";

}  // namespace datalink

#pragma once
// The file-maintenance screens' own texts, as the operators know them (odd spellings
// included: "AUDIT TRIAL", "Text Editot").
#include <string>
#include <string_view>

namespace maint {

inline constexpr std::string_view kIndexTitle = "  FILE MAINTENANCE";
inline constexpr std::string_view kIndexStatus = "FILE MAINTENANCE";

inline constexpr std::string_view kBackupTitle = "  FILE BACKUP SECTION";
inline constexpr std::string_view kBackupDone = "FILE BACKUP COMPLETED !";
inline constexpr std::string_view kSelectBackupFile = "  PLEASE SELECT BACKUP FILE";
inline constexpr std::string_view kWeighingDataFilter = "Weighing data";

inline constexpr std::string_view kDeletingTitle = "  DATA DELETING";
inline constexpr std::string_view kDeletingSectionTitle = "  DATA DELETING SECTION";
inline constexpr std::string_view kDeletingConfirmation = "DELETING CONFIRMATION !";
inline constexpr std::string_view kDeletingDone = "DELETING COMPLETED !";

inline constexpr std::string_view kRestoreTitle = "  FILE RESTORE SECTION";
inline constexpr std::string_view kRestoreBusy = "WEIGHING DATA FILE BUSY !";
inline constexpr std::string_view kRestoreDone = "FILE RESTORE COMPLETED !";

inline constexpr std::string_view kCodeBackupTitle = "  CODE TABLE BACKUP SECTION";
inline constexpr std::string_view kCodeRestoreTitle = "  CODE TABLE RESTORE SECTION";

inline constexpr std::string_view kExportTitle = "  FILE EXPORT";
inline constexpr std::string_view kEmptyFilename = "EMPTY FILENAME !";

inline constexpr std::string_view kIndexDone = "FILE INDEX COMPLETED !";

// The end of a run over several tables: `doneText` when all `asked` came through, else
// how many did not ("TABLE BACKUP COMPLETED, 2 OF 7 TABLES NOT COPIED !").
inline std::string endText(std::string_view doneText, int asked, int done, std::string_view notDone) {
    if (done >= asked) return std::string(doneText);
    std::string text(doneText.substr(0, doneText.rfind(" !")));
    return text + ", " + std::to_string(asked - done) + " OF " + std::to_string(asked) +
           (asked == 1 ? " TABLE " : " TABLES ") + std::string(notDone) + " !";
}

inline constexpr std::string_view kEditorTitle = "  VELM Text Editot";
inline constexpr std::string_view kEditorFilter = "TextFile";

}  // namespace maint

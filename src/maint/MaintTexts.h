#pragma once
// The file-maintenance screens' own texts, as the operators know them (odd spellings
// included: "AUDIT TRIAL", "Text Editot").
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

inline constexpr std::string_view kEditorTitle = "  VELM Text Editot";
inline constexpr std::string_view kEditorFilter = "TextFile";

}  // namespace maint

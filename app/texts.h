// Texts the saver shows or writes, byte for byte; each is kept only here.
#pragma once

inline constexpr char kSaverWindowName[] = "Glyphrain Viewer";  // class name and title
inline constexpr char kVersionTrace[] = "Glyphrain Screen Saver 1.2\n";
inline constexpr char kSwitchTraceFormat[] = "**** %c %u\n";
inline constexpr char kPasswordChangeLibrary[] = "MPR.DLL";
inline constexpr char kPasswordChangeEntry[] = "PwdChangePasswordA";
inline constexpr char kPasswordProvider[] = "SCRSAVE";
inline constexpr char kPasswordVerifyLibrary[] = "PASSWORD.CPL";
inline constexpr char kPasswordVerifyEntry[] = "VerifyScreenSavePwd";

// The settings' registry key below the current user's hive, and its value names.
inline constexpr char kSettingsKey[] = "Software\\Brixo\\Glyphrain Screen Saver";
inline constexpr char kMessageSpeedValue[] = "MessageSpeed";
inline constexpr char kGlyphrainSpeedValue[] = "GlyphrainSpeed";
inline constexpr char kDensityValue[] = "Density";
inline constexpr char kFontSizeValue[] = "FontSize";
inline constexpr char kFontBoldValue[] = "FontBold";
inline constexpr char kPreviewValue[] = "Preview";
inline constexpr char kRandomizeValue[] = "Randomize";
inline constexpr char kFontNameValue[] = "FontName";
inline constexpr char kMessagesValue[] = "Messages";

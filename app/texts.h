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

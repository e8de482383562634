; Installer of the Glyphrain screen saver, built by makensis from the build (cmake/windows-release.cmake):
;   makensis -DVERSION=1.2 -DVERSION_MAJOR=1 -DVERSION_MINOR=2 -DSCR_FILE=... -DSCR64_FILE=...
;            -DICON_FILE=... -DOUT_FILE=... glyphrain.nsi
;
; One 32-bit installer for every Windows, carrying both savers (SCR_FILE 32-bit, SCR64_FILE
; 64-bit). On x64 Windows it puts the 64-bit glyphrain.scr into the native System32 (file-system
; redirection off) and takes away the 32-bit copy an older installer put into SysWOW64; on 32-bit
; Windows, and on ARM64 Windows, it puts the 32-bit one where 32-bit programs find the system's
; screen savers (System32; SysWOW64 on ARM64). It can make it the current user's screen saver
; and open the screen-saver settings, and registers an uninstaller.
;
; Silent (/S): installs the file and the uninstaller and leaves the current screen saver alone;
; /S /CURRENT also makes Glyphrain the current one. Silent uninstall keeps the user's settings.

!ifndef VERSION | VERSION_MAJOR | VERSION_MINOR | SCR_FILE | SCR64_FILE | ICON_FILE | OUT_FILE
  !error "define VERSION, VERSION_MAJOR, VERSION_MINOR, SCR_FILE, SCR64_FILE, ICON_FILE and OUT_FILE"
!endif

; ANSI, NSIS's form for the 95/98 family too (its Unicode installers need the NT line); every
; text here is ASCII. Not tried on those systems: the tests run it under Wine.
Unicode false
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "TextFunc.nsh"
!include "x64.nsh"
!include "WinVer.nsh"

!define PRODUCT "Glyphrain Screen Saver"
!define PUBLISHER "Brixo"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define SETTINGS_KEY "Software\Brixo\Glyphrain Screen Saver"
; What the installer remembers for the uninstaller, per user like the value it changed.
!define SETUP_KEY "Software\Brixo\Glyphrain Setup"
!define DESKTOP_KEY "Control Panel\Desktop"

Name "${PRODUCT}"
OutFile "${OUT_FILE}"
; Only the uninstaller lives here; the saver itself goes to the system folder.
InstallDir "$PROGRAMFILES\${PRODUCT}"
RequestExecutionLevel admin
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow
Icon "${ICON_FILE}"
UninstallIcon "${ICON_FILE}"

VIProductVersion "${VERSION_MAJOR}.${VERSION_MINOR}.0.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey "FileVersion" "${VERSION_MAJOR}.${VERSION_MINOR}.0.0"
VIAddVersionKey "ProductVersion" "${VERSION_MAJOR}.${VERSION_MINOR}.0.0"
VIAddVersionKey "LegalCopyright" "Copyright (C) ${PUBLISHER}"
VIAddVersionKey "OriginalFilename" "GlyphrainSetup-${VERSION}.exe"

!define MUI_ICON "${ICON_FILE}"
!define MUI_UNICON "${ICON_FILE}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Open the screen-saver settings"
!define MUI_FINISHPAGE_RUN_FUNCTION OpenScreenSaverSettings
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Var SaverPath     ; the installed saver as the system's screen-saver settings name it
Var Native64      ; 1 where the 64-bit saver is installed: x64 Windows (not ARM64)
Var OldSaverPath  ; on x64 Windows, the 32-bit copy older installers put into SysWOW64
Var OldSaverShort ; the same in its short (8.3) form, as older screen-saver settings wrote it

; Which saver this Windows gets, and the path under which Windows itself records it. A 32-bit
; process on ARM64 Windows is also WOW64, but there the 32-bit saver stays, in SysWOW64.
!macro SetSaverPaths
  StrCpy $Native64 0
  StrCpy $OldSaverPath ""
  StrCpy $OldSaverShort ""
  ${If} ${RunningX64}
    ${If} ${IsNativeARM64}
      StrCpy $SaverPath "$WINDIR\SysWOW64\glyphrain.scr"
    ${Else}
      StrCpy $Native64 1
      StrCpy $SaverPath "$SYSDIR\glyphrain.scr"
      StrCpy $OldSaverPath "$WINDIR\SysWOW64\glyphrain.scr"
      ${If} ${FileExists} $OldSaverPath
        GetFullPathName /SHORT $OldSaverShort $OldSaverPath
      ${EndIf}
    ${EndIf}
  ${Else}
    StrCpy $SaverPath "$SYSDIR\glyphrain.scr"
  ${EndIf}
!macroend

; The system folder's glyphrain.scr: the native one on x64 Windows, the 32-bit view elsewhere.
!macro NativeSystemFolder
  ${If} $Native64 == 1
    ${DisableX64FSRedirection}
  ${EndIf}
!macroend
!macro RedirectedSystemFolder
  ${If} $Native64 == 1
    ${EnableX64FSRedirection}
  ${EndIf}
!macroend

; The upgrade makes a setting that named the old SysWOW64 copy name the new saver, and records
; that as this installer's doing, so that uninstalling takes it back with the saver. What an
; older installer recorded (the saver before it) stays.
!macro MoveSettingToNewSaver
  WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" $SaverPath
  ReadRegDWORD $2 HKCU "${SETUP_KEY}" "MadeCurrent"
  ${If} $2 != 1
    WriteRegDWORD HKCU "${SETUP_KEY}" "HadPrevious" 0
    DeleteRegValue HKCU "${SETUP_KEY}" "PreviousScreenSaver"
    WriteRegDWORD HKCU "${SETUP_KEY}" "MadeCurrent" 1
  ${EndIf}
!macroend

; An uninstall while the saver ran (which holds its file) left the system a delete of the file
; for the next restart, which would take the copy installed now. Takes the deletes of $SaverPath
; out of that list (NT family: PendingFileRenameOperations, pairs of a file in the NT namespace
; and its new name, empty for a delete) and leaves every other entry as it was. Where the list
; cannot be read as such, it is left alone.
!define PENDING_KEY "SYSTEM\CurrentControlSet\Control\Session Manager"
!define PENDING_VALUE "PendingFileRenameOperations"
Function CancelPendingDelete
  System::Store "s"
  StrCpy $R0 "\??\$SaverPath"
  ; KEY_QUERY_VALUE | KEY_SET_VALUE
  System::Call 'advapi32::RegOpenKeyExW(p 0x80000002, w "${PENDING_KEY}", i 0, i 0x3, *p .r1) i .r0'
  ${If} $0 != 0
    System::Store "l"
    Return
  ${EndIf}
  System::Call 'advapi32::RegQueryValueExW(p r1, w "${PENDING_VALUE}", p 0, *i .r2, p 0, *i 0 r3) i .r0'
  ${If} $0 == 0
  ${AndIf} $2 == 7
  ${AndIf} $3 > 0
    ; Zeroed, with room past the end: every string read ends inside the buffer.
    IntOp $4 $3 + 8
    System::Alloc $4
    Pop $5
    System::Alloc $4
    Pop $6
    System::Call 'advapi32::RegQueryValueExW(p r1, w "${PENDING_VALUE}", p 0, *i .r2, p r5, *i r3 r3) i .r0'
    ${If} $0 == 0
    ${AndIf} $2 == 7
      StrCpy $7 0  ; bytes read
      StrCpy $8 0  ; bytes kept
      StrCpy $9 0  ; deletes taken out
      ${DoWhile} $7 < $3
        IntOp $R1 $5 + $7
        System::Call 'kernel32::lstrlenW(p R1) i .R2'
        ${If} $R2 = 0
          ${Break}
        ${EndIf}
        IntOp $R3 $R2 + 1
        IntOp $R3 $R3 * 2
        IntOp $R4 $R1 + $R3
        System::Call 'kernel32::lstrlenW(p R4) i .R5'
        IntOp $R6 $R5 + 1
        IntOp $R6 $R6 * 2
        IntOp $R6 $R6 + $R3  ; the pair's bytes
        System::Call 'kernel32::lstrcmpiW(p R1, w R0) i .R7'
        ${If} $R7 == 0
        ${AndIf} $R5 = 0
          IntOp $9 $9 + 1
        ${Else}
          IntOp $R8 $6 + $8
          System::Call 'kernel32::RtlMoveMemory(p R8, p R1, i R6)'
          IntOp $8 $8 + $R6
        ${EndIf}
        IntOp $7 $7 + $R6
      ${Loop}
      ${If} $9 > 0
        ${If} $8 = 0
          System::Call 'advapi32::RegDeleteValueW(p r1, w "${PENDING_VALUE}")'
        ${Else}
          IntOp $8 $8 + 2  ; the list's closing empty string
          System::Call 'advapi32::RegSetValueExW(p r1, w "${PENDING_VALUE}", i 0, i 7, p r6, i r8)'
        ${EndIf}
      ${EndIf}
    ${EndIf}
    System::Free $5
    System::Free $6
  ${EndIf}
  System::Call 'advapi32::RegCloseKey(p r1)'
  System::Store "l"
FunctionEnd

; The same list on the 95/98 family: the [Rename] section of wininit.ini, where a delete is a
; line NUL=<file>, the file in its short form (as this installer's uninstaller writes it) or its
; long one. The file is written anew only when a line goes, and every other line stays.
Function CancelPendingDeleteIni
  System::Store "s"
  StrCpy $R0 "$WINDIR\wininit.ini"
  ${IfNot} ${FileExists} $R0
    System::Store "l"
    Return
  ${EndIf}
  GetFullPathName /SHORT $R1 $SaverPath
  ClearErrors
  FileOpen $0 $R0 r
  ${If} ${Errors}
    System::Store "l"
    Return
  ${EndIf}
  GetTempFileName $R2 $WINDIR
  FileOpen $1 $R2 w
  ${If} ${Errors}
    FileClose $0
    Delete $R2
    System::Store "l"
    Return
  ${EndIf}
  StrCpy $3 0  ; in [Rename]
  StrCpy $4 0  ; deletes taken out
  ${Do}
    ClearErrors
    FileRead $0 $2
    ${If} ${Errors}
      ${Break}
    ${EndIf}
    ${TrimNewLines} "$2" $5
    StrCpy $6 $5 1
    StrCpy $7 0
    ${If} $6 == "["
      StrCpy $3 0
      ${If} $5 == "[Rename]"
        StrCpy $3 1
      ${EndIf}
    ${ElseIf} $3 == 1
      ${If} $5 == "NUL=$SaverPath"
        StrCpy $7 1
      ${ElseIf} $R1 != ""
      ${AndIf} $5 == "NUL=$R1"
        StrCpy $7 1
      ${EndIf}
    ${EndIf}
    ${If} $7 == 1
      IntOp $4 $4 + 1
    ${Else}
      FileWrite $1 $2
    ${EndIf}
  ${Loop}
  FileClose $0
  FileClose $1
  ${If} $4 > 0
    System::Call 'kernel32::CopyFileA(t R2, t R0, i 0) i .r8'
  ${EndIf}
  Delete $R2
  System::Store "l"
FunctionEnd

Section "-Glyphrain Screen Saver" SecSaver
  !insertmacro SetSaverPaths
  ; Replacing an older copy leaves the user's settings untouched: both savers keep them in the
  ; same place of the user's registry.
  !insertmacro NativeSystemFolder
  SetOutPath "$SYSDIR"
  SetOverwrite on
  ${If} $Native64 == 1
    File "/oname=glyphrain.scr" "${SCR64_FILE}"
  ${Else}
    File "/oname=glyphrain.scr" "${SCR_FILE}"
  ${EndIf}
  Call CancelPendingDelete
  Call CancelPendingDeleteIni
  ; In KB, as the installed-programs list shows it.
  ${GetSize} "$SYSDIR" "/M=glyphrain.scr /S=0K /G=0" $4 $1 $2
  !insertmacro RedirectedSystemFolder

  ${If} $Native64 == 1
    ; An upgrade on x64 Windows: the 32-bit copy goes (at the next restart if a running saver
    ; holds it), and a screen-saver setting that named it names the new one.
    Delete /REBOOTOK "$OldSaverPath"
    ClearErrors
    ReadRegStr $1 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${IfNot} ${Errors}
      ${If} $1 == $OldSaverPath
        !insertmacro MoveSettingToNewSaver
      ${ElseIf} $OldSaverShort != ""
      ${AndIf} $1 == $OldSaverShort
        !insertmacro MoveSettingToNewSaver
      ${EndIf}
    ${EndIf}
  ${EndIf}

  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  SetRegView 32
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$SaverPath,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/M=uninstall.exe /S=0K /G=0" $1 $2 $3
  IntOp $4 $4 + $1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $4
SectionEnd

Section "Make Glyphrain the current screen saver" SecCurrent
  ; Remember what it replaces. Already current (a reinstall, or the user's own choice): nothing
  ; is replaced, and what was remembered before stays. The section before has already made a
  ; setting that named our old SysWOW64 copy name the new one, so that copy is never remembered
  ; as the saver the user had before.
  ClearErrors
  ReadRegStr $1 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${If} ${Errors}
    WriteRegDWORD HKCU "${SETUP_KEY}" "HadPrevious" 0
    DeleteRegValue HKCU "${SETUP_KEY}" "PreviousScreenSaver"
    WriteRegDWORD HKCU "${SETUP_KEY}" "MadeCurrent" 1
  ${ElseIf} $1 != $SaverPath
    WriteRegDWORD HKCU "${SETUP_KEY}" "HadPrevious" 1
    WriteRegStr HKCU "${SETUP_KEY}" "PreviousScreenSaver" $1
    WriteRegDWORD HKCU "${SETUP_KEY}" "MadeCurrent" 1
  ${EndIf}
  WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" $SaverPath
SectionEnd

Function .onInit
  ; Silent runs make Glyphrain current only when asked to with /CURRENT.
  ${If} ${Silent}
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/CURRENT" $1
    ${If} ${Errors}
      SectionSetFlags ${SecCurrent} 0
    ${EndIf}
  ${EndIf}
FunctionEnd

Function OpenScreenSaverSettings
  ${If} ${AtLeastWinVista}
    Exec '"$SYSDIR\control.exe" desk.cpl,,@screensaver'
  ${Else}
    ; The Display Properties' screen-saver tab.
    Exec '"$SYSDIR\control.exe" desk.cpl,,1'
  ${EndIf}
FunctionEnd

Section "Uninstall"
  !insertmacro SetSaverPaths
  ; The copy this installer put there. A running saver holds the file: it goes at the next
  ; restart then.
  !insertmacro NativeSystemFolder
  Delete /REBOOTOK "$SYSDIR\glyphrain.scr"
  !insertmacro RedirectedSystemFolder

  ; Put the previous saver back only if this installer replaced it and the user has not chosen
  ; another one since.
  ReadRegDWORD $0 HKCU "${SETUP_KEY}" "MadeCurrent"
  ReadRegStr $1 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${If} $0 == 1
  ${AndIf} $1 == $SaverPath
    ReadRegDWORD $2 HKCU "${SETUP_KEY}" "HadPrevious"
    ${If} $2 == 1
      ReadRegStr $3 HKCU "${SETUP_KEY}" "PreviousScreenSaver"
      WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" $3
    ${Else}
      DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${EndIf}
  ${EndIf}
  DeleteRegKey HKCU "${SETUP_KEY}"

  MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 \
    "Also remove your Glyphrain settings and messages?" /SD IDNO IDNO keep_settings
  DeleteRegKey HKCU "${SETTINGS_KEY}"
keep_settings:
  DeleteRegKey /ifempty HKCU "Software\Brixo"

  SetRegView 32
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd

; The Windows installer: the console for all users (Program Files, with administrator rights) or
; for the current user (%LOCALAPPDATA%\Programs). The build passes VERSION, PACKAGE_DIR (the
; stripped korvane-timer.exe and corelib.rtn), OUTFILE and, when it has one, ICON.
; Silent: /S, for the current user unless /AllUsers is given.
Unicode true
SetCompressor /SOLID lzma

!ifndef VERSION | PACKAGE_DIR | OUTFILE
  !error "makensis -DVERSION=... -DPACKAGE_DIR=... -DOUTFILE=... korvane-timer.nsi"
!endif

!define APP_NAME "Korvane篮球计时器模拟工具"
!define APP_KEY "korvane-timer"
!define APP_EXE "korvane-timer.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP_KEY}"
; The launcher of a copied executable finds corelib.rtx in the folder this value names.
!define SETTINGS_KEY "Software\Brevon\Qel"
!define INSTALL_KEY "${SETTINGS_KEY}\Install"

Name "${APP_NAME}"
OutFile "${OUTFILE}"
BrandingText "${APP_KEY} ${VERSION}"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_DEFAULT_CURRENTUSER
!define MULTIUSER_INSTALLMODE_INSTDIR "${APP_KEY}"
; An uninstaller started without /AllUsers or /CurrentUser finds its mode from the entry it made.
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallLocation"
!include MultiUser.nsh
!include MUI2.nsh
!include LogicLib.nsh

!ifdef ICON
  !define MUI_ICON "${ICON}"
  !define MUI_UNICON "${ICON}"
!endif
!define MUI_FINISHPAGE_RUN "$INSTDIR\${APP_EXE}"

!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductName" "${APP_NAME}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileDescription" "${APP_NAME} ${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "LegalCopyright" "2026 The korvane-timer developers"

Var chosenDir

Function .onInit
  ; /D= sets $INSTDIR before this; the install mode's default folder must not replace it.
  StrCpy $chosenDir $INSTDIR
  !insertmacro MULTIUSER_INIT
  ${If} $chosenDir != ""
    StrCpy $INSTDIR $chosenDir
  ${EndIf}
FunctionEnd

Function un.onInit
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "Install"
  SetOutPath "$INSTDIR"
  File "${PACKAGE_DIR}\${APP_EXE}"
  File "${PACKAGE_DIR}\corelib.rtn"
  File "/oname=corelib.rtx" "${PACKAGE_DIR}\corelib.rtn"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  WriteRegStr HKCU "${INSTALL_KEY}" "Path" "$INSTDIR"

  CreateShortcut "$SMPROGRAMS\${APP_NAME}.lnk" "$INSTDIR\${APP_EXE}" "" "$INSTDIR\${APP_EXE}" 0

  ; SHCTX is HKLM for all users, HKCU for the current user.
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${APP_NAME}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${APP_EXE},0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$INSTDIR\${APP_EXE}"
  Delete "$INSTDIR\corelib.rtn"
  Delete "$INSTDIR\corelib.rtx"
  Delete "$INSTDIR\uninstall.exe"
  ; Only an emptied folder goes: whatever else the user put there stays.
  RMDir "$INSTDIR"

  Delete "$SMPROGRAMS\${APP_NAME}.lnk"

  ; The value goes only while it still names this installation: another one may have written it
  ; since. The user's own settings (keys, ports) stay, and so do the keys that still hold them.
  ReadRegStr $0 HKCU "${INSTALL_KEY}" "Path"
  ${If} $0 == "$INSTDIR"
  ${OrIf} $0 == "$INSTDIR\"
    DeleteRegValue HKCU "${INSTALL_KEY}" "Path"
  ${EndIf}
  DeleteRegKey /ifempty HKCU "${INSTALL_KEY}"
  DeleteRegKey /ifempty HKCU "${SETTINGS_KEY}"
  DeleteRegKey /ifempty HKCU "Software\Brevon"

  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd

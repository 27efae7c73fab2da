; The Kribbelnest installer for 64-bit Windows, itself a 64-bit program: per user, without administrator rights. It puts
; the game and its pictures into the user's programs folder, a Start-menu entry that starts the
; game in the user's profile folder (where it looks for Kribbelnest.ini), an uninstaller and the
; entry under "Apps". Built by the windows_package target with:
;   makensis -DVERSION=1.0.0 -DSOURCE=<folder with kribbelnest.exe> -DOUTFILE=<installer.exe>
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kribbelnest"

Name "Kribbelnest"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Kribbelnest"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Kribbelnest ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1031 "ProductName" "Kribbelnest"
VIAddVersionKey /LANG=1031 "FileDescription" "Kribbelnest installieren"
VIAddVersionKey /LANG=1031 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "LegalCopyright" "Kribbelnest"

!define MUI_ICON "${SOURCE}/../kribbelnest.ico"
!define MUI_UNICON "${SOURCE}/../kribbelnest.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\kribbelnest.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"

Section "Kribbelnest"
    SetOutPath "$INSTDIR"
    File "${SOURCE}/kribbelnest.exe"
    File "${SOURCE}/*.wurfl"
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    ; The shortcut starts the game in the profile folder: the working folder of the shortcut
    ; is the output path at the time it is made.
    SetOutPath "$PROFILE"
    CreateShortcut "$SMPROGRAMS\Kribbelnest.lnk" "$INSTDIR\kribbelnest.exe" "" "$INSTDIR\kribbelnest.exe" 0

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Kribbelnest"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Kribbelnest"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kribbelnest.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
    Delete "$SMPROGRAMS\Kribbelnest.lnk"
    Delete "$INSTDIR\kribbelnest.exe"
    Delete "$INSTDIR\*.wurfl"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

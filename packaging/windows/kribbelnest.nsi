; The Kribbelnest installer for 64-bit Windows, itself a 64-bit program: per user, without administrator rights. It puts
; the game and its pictures into the user's programs folder, a Start-menu entry that starts the
; game in the user's profile folder (where it looks for Kribbelnest.ini), an uninstaller and the
; entry under "Apps". Built by the windows_package target with:
;   makensis -DVERSION=1.0.0 -DSOURCE=<folder with kribbelnest.exe> -DOUTFILE=<installer.exe>
;
; One installation per user: when Kribbelnest is installed already, the installer puts the new
; version into that folder (an upgrade in place, without asking for a folder), so there is one
; Start-menu entry and one entry under "Apps". A running game keeps Windows from replacing or
; removing its files: the installer and the uninstaller ask the player to end it first, and a
; silent run ends with exit code 2 instead, changing nothing.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
; Sharp at 150 % and 200 %, and known to Windows 10 and 11.
ManifestDPIAware true
ManifestSupportedOS all

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kribbelnest"
; The mutex that the running game holds (display/platform/win32/system.cpp).
!define RUNNING_MARK "Local\KribbelnestRunning"

Name "Kribbelnest"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Kribbelnest"
BrandingText "Kribbelnest ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1031 "ProductName" "Kribbelnest"
VIAddVersionKey /LANG=1031 "FileDescription" "Kribbelnest installieren"
VIAddVersionKey /LANG=1031 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "LegalCopyright" "Kribbelnest"

Var Installed  ; the folder of the installation there is already, or ""

!define MUI_ICON "${SOURCE}/../kribbelnest.ico"
!define MUI_UNICON "${SOURCE}/../kribbelnest.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\kribbelnest.exe"
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipFolderOnUpgrade
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"

; Waits until no game runs: the player ends it and tries again, or Cancel ends this program
; without changing anything (a silent run cancels at once, with exit code 2). ON_CANCEL runs
; before the end.
!macro WAIT_FOR_GAME_TO_END ON_CANCEL
    game_check:
        System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${RUNNING_MARK}") p.r0'
        StrCmp $0 0 game_ended
        System::Call 'kernel32::CloseHandle(p r0)'
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
            "Kribbelnest läuft gerade. Bitte beende das Spiel und versuche es dann noch einmal." \
            /SD IDCANCEL IDRETRY game_check
        SetErrorLevel 2
        ${ON_CANCEL}
        Quit
    game_ended:
!macroend

; Deletes a program file, waiting up to ten seconds for it to be free: the uninstaller that
; started this copy of itself, or a game that has just ended, may still be on its way out, and
; Windows does not delete the file of a running program.
!macro DELETE_PROGRAM FILE
    StrCpy $1 0
    delete_${FILE}:
        Delete "$INSTDIR\${FILE}"
        IfFileExists "$INSTDIR\${FILE}" 0 deleted_${FILE}
        IntOp $1 $1 + 1
        IntCmp $1 50 deleted_${FILE} 0 deleted_${FILE}
        Sleep 200
        Goto delete_${FILE}
    deleted_${FILE}:
!macroend

Function .onInit
    ; An installation there is already is upgraded where it is, whatever folder was given.
    ReadRegStr $Installed HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $Installed != ""
    ${AndIf} ${FileExists} "$Installed\kribbelnest.exe"
        StrCpy $INSTDIR $Installed
    ${Else}
        StrCpy $Installed ""
    ${EndIf}
FunctionEnd

Function SkipFolderOnUpgrade
    ${If} $Installed != ""
        Abort
    ${EndIf}
FunctionEnd

Section "Kribbelnest"
    !insertmacro WAIT_FOR_GAME_TO_END ""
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
    !insertmacro WAIT_FOR_GAME_TO_END "Call un.RemoveRunningCopy"
    !insertmacro DELETE_PROGRAM "kribbelnest.exe"
    Delete "$INSTDIR\*.wurfl"
    !insertmacro DELETE_PROGRAM "Uninstall.exe"
    RMDir "$INSTDIR"
    ; The Start-menu entry and the entry under "Apps" go only with the installation they name:
    ; one in another folder (made before installations were kept to one per user) keeps them.
    ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 == $INSTDIR
    ${OrIf} $0 == ""
        Delete "$SMPROGRAMS\Kribbelnest.lnk"
        DeleteRegKey HKCU "${UNINSTALL_KEY}"
    ${EndIf}
    ${IfNot} ${Silent}
        Return
    ${EndIf}
    Call un.RemoveRunningCopy
SectionEnd

Function un.onGUIEnd
    Call un.RemoveRunningCopy
FunctionEnd

; The uninstaller runs from a copy of itself in a temporary folder, so that it can remove its
; own file from the game's folder. Windows cannot remove the copy while it runs: a hidden
; command prompt removes the folder once this program has ended.
Function un.RemoveRunningCopy
    ${If} $EXEDIR == $INSTDIR
        Return
    ${EndIf}
    ExpandEnvStrings $0 "%COMSPEC%"
    ; The command prompt starts in the output folder, which must not be the one it removes.
    SetOutPath "$TEMP"
    Exec '"$0" /c for /l %i in (1,1,30) do @(ping -n 2 127.0.0.1 >nul & rmdir /s /q "$EXEDIR" 2>nul & if not exist "$EXEDIR" exit)'
FunctionEnd

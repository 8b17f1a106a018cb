; The VexaEth installer for Windows, made by scripts/windows with Debian's
; makensis from the program folder, in two passes, so that the uninstaller
; carries a version resource of its own:
;   makensis -DUNINSTALLER_MAKER -DVERSION=x.y.z -DFILES=list.nsh -DICON=vexa-eth.ico
;            -DOUTFILE=make-uninstaller.exe
;   (make-uninstaller.exe, run once, writes uninstall.exe beside itself)
;   makensis -DVERSION=x.y.z -DSTAGE=folder -DUNINSTALLER=uninstall.exe
;            -DICON=vexa-eth.ico -DOUTFILE=setup.exe
; FILES lists what the folder holds, as Delete and RMDir lines for the
; uninstaller, so that it removes what was installed and nothing else.
;
; A standard user installs for their own account, with no prompt; an
; administrator (asked once, by UAC) chooses all users or their own account.
; On the command line: /S silent, /AllUsers or /CurrentUser, /D=folder.
; Exit codes: 0 done, 1 cancelled, 2 a VexaEth program runs from the
; installation's folder, 3 Windows older than 10 version 1809.

; A 64-bit installer for a 64-bit program; it also runs under a Wine without
; 32-bit support.
Target amd64-unicode
SetCompressor /SOLID lzma
; The themed controls and sharp text of Windows 10 and 11.
XPStyle on
ManifestDPIAware true
ManifestSupportedOS Win10

!define PRODUCT "VexaEth"
!define PUBLISHER "Morvane"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\VexaEth"
; Service requests come as UDP datagrams to this port; without a rule the
; firewall drops them without a word.
!define FIREWALL_RULE "VexaEth service requests (UDP 8462)"
; Qt 6.4 runs on Windows 10 version 1809 and later.
!define MINIMUM_BUILD 17763
!define EXIT_RUNNING 2
!define EXIT_OLD_WINDOWS 3

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "${PRODUCT}"
; An installation over an earlier one keeps its folder and its mode.
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallLocation"
!ifdef UNINSTALLER_MAKER
    ; Of MultiUser.nsh the first pass needs only the uninstaller's half.
    !pragma warning disable 6010 ; install function not referenced
!else
    !define MULTIUSER_NOUNINSTALL
!endif
!include MultiUser.nsh
!include MUI2.nsh
!include LogicLib.nsh
!include WinVer.nsh
!include FileFunc.nsh

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2026 The VexaEth developers, MIT licence"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

; Sets $0 to the name of a VexaEth program that runs from $INSTDIR, or to
; "" if none does; uses $1 to $9. Each process whose executable has one of
; the two names counts, unless its path shows that it runs from elsewhere
; (an unpacked zip). File locks cannot be asked for beforehand, so the
; processes are.
!macro FIND_RUNNING_COPY un
Function ${un}FindRunningCopy
    StrCpy $0 ""
    ; The folder as processes name it: $INSTDIR may be in short (8.3) form.
    System::Call 'kernel32::GetLongPathNameW(w "$INSTDIR", w.r8, i ${NSIS_MAX_STRLEN}) i.r9'
    ${If} $9 = 0
        StrCpy $8 $INSTDIR
    ${EndIf}
    StrCpy $8 "$8\"
    System::Call 'kernel32::CreateToolhelp32Snapshot(i 2, i 0) p.r1' ; TH32CS_SNAPPROCESS
    ${If} $1 P= -1 ; INVALID_HANDLE_VALUE
        Return
    ${EndIf}
    ; PROCESSENTRY32W, with the padding of its 64-bit layout.
    System::Call '*(&l4, i, i, i, p, i, i, i, i, i, &w260, i) p.r2'
    System::Call 'kernel32::Process32FirstW(p r1, p r2) i.r3'
    ${DoWhile} $3 <> 0
        System::Call '*$2(i, i, i.r4, i, p, i, i, i, i, i, &w260.r5)'
        ${If} $5 == "vexa-eth.exe"
        ${OrIf} $5 == "vexa-sim.exe"
            StrCpy $6 "" ; its path, if it may be read
            System::Call 'kernel32::OpenProcess(i 0x1000, i 0, i r4) p.r7' ; QUERY_LIMITED_INFORMATION
            ${If} $7 P<> 0
                System::Call 'kernel32::QueryFullProcessImageNameW(p r7, i 0, w.r6, *i ${NSIS_MAX_STRLEN})'
                System::Call 'kernel32::CloseHandle(p r7)'
            ${EndIf}
            StrLen $9 $8
            StrCpy $9 $6 $9
            ${If} $6 == ""
            ${OrIf} $9 == $8
                StrCpy $0 $5
                ${Break}
            ${EndIf}
        ${EndIf}
        System::Call 'kernel32::Process32NextW(p r1, p r2) i.r3'
    ${Loop}
    System::Free $2
    System::Call 'kernel32::CloseHandle(p r1)'
FunctionEnd

; Replacing or removing the files of a running program would fail on
; Windows' file locks half-way. So the user is asked to close it first;
; a silent run, with nobody to ask, ends with EXIT_RUNNING.
Function ${un}RefuseWhileRunning
    ${Do}
        Call ${un}FindRunningCopy
        ${If} $0 == ""
            Return
        ${EndIf}
        ${If} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$0 is running from $INSTDIR.$\r$\n$\r$\nClose it, then choose Retry." /SD IDCANCEL IDCANCEL`
            DetailPrint "$0 is running from $INSTDIR"
            SetErrorLevel ${EXIT_RUNNING}
            Quit
        ${EndIf}
    ${Loop}
FunctionEnd
!macroend

!ifdef UNINSTALLER_MAKER
; The first pass: an installer that only writes the uninstaller.

VIAddVersionKey "FileDescription" "${PRODUCT} uninstaller"
VIAddVersionKey "OriginalFilename" "uninstall.exe"
SilentInstall silent

Function .onInit
    WriteUninstaller "$EXEDIR\uninstall.exe"
    SetErrorLevel 0 ; a Quit from .onInit would otherwise be an abort
    Quit
FunctionEnd

Section
SectionEnd

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

!insertmacro FIND_RUNNING_COPY un.

Function un.onInit
    SetRegView 64
    ; The mode of the installation, from the command line that its entry
    ; in Apps & features gives, or from the registry.
    !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "Uninstall"
    Call un.RefuseWhileRunning
    ${If} $MultiUser.InstallMode == AllUsers
        nsExec::ExecToLog 'netsh advfirewall firewall delete rule name="${FIREWALL_RULE}"'
        Pop $0
        DetailPrint "Firewall rule removed: netsh exit status $0"
    ${EndIf}
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    !include "${FILES}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd

!else
; The second pass: the installer, which ships the uninstaller of the first.

VIAddVersionKey "FileDescription" "${PRODUCT} setup"
VIAddVersionKey "OriginalFilename" "${PRODUCT}-${VERSION}-windows-x86_64-setup.exe"

Var FinishText

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
; Shown to administrators only: all users, or their own account.
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT_LARGE
!define MUI_FINISHPAGE_TEXT "$FinishText"
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Run ${PRODUCT}"
!define MUI_FINISHPAGE_RUN_FUNCTION RunProgram
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_LANGUAGE "English"

!insertmacro FIND_RUNNING_COPY ""

Function .onInit
    SetRegView 64
    ${IfNot} ${AtLeastBuild} ${MINIMUM_BUILD}
        MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} needs Windows 10 version 1809 or later, or Windows 11." /SD IDOK
        SetErrorLevel ${EXIT_OLD_WINDOWS}
        Quit
    ${EndIf}
    ; MultiUser sets the folder of the mode; a /D= given stays.
    StrCpy $0 $INSTDIR
    !insertmacro MULTIUSER_INIT
    ${If} $0 != ""
        StrCpy $INSTDIR $0
    ${EndIf}
FunctionEnd

; The Finish page's "Run VexaEth". An installation for all users runs
; elevated, and so would the program; Explorer starts it as the user
; instead.
Function RunProgram
    ${If} $MultiUser.InstallMode == AllUsers
        Exec '"$WINDIR\explorer.exe" "$INSTDIR\vexa-eth.exe"'
    ${Else}
        Exec '"$INSTDIR\vexa-eth.exe"'
    ${EndIf}
FunctionEnd

Section "VexaEth"
    Call RefuseWhileRunning
    SetOutPath "$INSTDIR"
    File /r "${STAGE}\*"
    File "/oname=uninstall.exe" "${UNINSTALLER}"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\vexa-eth.exe"

    ; Only an administrator may change the firewall, so only an installation
    ; for all users has a rule; the Finish page tells the others what to do.
    ${If} $MultiUser.InstallMode == AllUsers
        ; Any rule of an earlier installation goes first, so that there is one.
        nsExec::ExecToLog 'netsh advfirewall firewall delete rule name="${FIREWALL_RULE}"'
        Pop $0
        nsExec::ExecToLog 'netsh advfirewall firewall add rule name="${FIREWALL_RULE}" dir=in action=allow protocol=UDP localport=8462 program="$INSTDIR\vexa-eth.exe" enable=yes'
        Pop $0
        DetailPrint "Firewall rule: netsh exit status $0"
        StrCpy $FinishText "${PRODUCT} is installed for all users of this computer, with a Windows Firewall rule that lets the instrument's service requests (UDP port 8462) in."
    ${Else}
        StrCpy $FinishText "${PRODUCT} is installed for your account. Without an administrator no firewall rule could be added, so the instrument's service requests (UDP port 8462) arrive only once Windows Firewall lets vexa-eth.exe in: choose $\"Allow access$\" when it asks at the first start (this needs an administrator's consent), or see README.txt for the rule an administrator can add."
    ${EndIf}

    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vexa-eth.exe"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

!endif

; What the installer and the uninstaller do beyond CPack's own script
; (windows.cmake hooks these functions into it). Neither touches an install
; folder while swarm runs from it: a silent run asks swarm to close and
; waits for it to end (bounded), an interactive one asks the user to close
; it. An install replaces the one before it completely, also in another
; folder. The uninstall entry's values have the types Windows reads, and the
; install's size.
!include "LogicLib.nsh"
!include "FileFunc.nsh"

!define SWARM_UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${SWARM_REGISTRY_KEY}"
; How long a silent run waits for swarm to end once asked to close.
!define SWARM_CLOSE_WAIT_MS 20000
; Windows' values: SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, WM_CLOSE.
!define SWARM_PROCESS_ACCESS 0x101000
!define SWARM_WM_CLOSE 0x0010

; The installer's own version resource, like swarm.exe's.
VIProductVersion "${SWARM_VERSION_QUAD}"
VIFileVersion "${SWARM_VERSION_QUAD}"
VIAddVersionKey /LANG=1033 "CompanyName" "${SWARM_VENDOR}"
VIAddVersionKey /LANG=1033 "FileDescription" "swarm ${SWARM_VERSION} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${SWARM_VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${SWARM_COPYRIGHT}"
VIAddVersionKey /LANG=1033 "ProductName" "swarm"
VIAddVersionKey /LANG=1033 "ProductVersion" "${SWARM_VERSION}"

!macro SWARM_RUNNING_FUNCTIONS un
; A swarm.exe running from the folder $R0, found by the hidden window that
; every running swarm has: $R1 is that window and $R2 a handle of its
; process (to be closed by the caller), or $R1 is 0.
Function ${un}swarmFindRunning
  StrCpy $R1 0
  ${Do}
    System::Call 'user32::FindWindowExW(p 0, p R1, w "swarm session", p 0) p .R1'
    ${If} $R1 == 0
      Return
    ${EndIf}
    System::Call 'user32::GetWindowThreadProcessId(p R1, *i .R3) i'
    System::Call 'kernel32::OpenProcess(i ${SWARM_PROCESS_ACCESS}, i 0, i R3) p .R2'
    ${If} $R2 != 0
      System::Call 'kernel32::QueryFullProcessImageNameW(p R2, i 0, w .R4, *i ${NSIS_MAX_STRLEN}) i .R5'
      ${If} $R5 != 0
      ${AndIf} $R4 == "$R0\swarm.exe"
        Return
      ${EndIf}
      System::Call 'kernel32::CloseHandle(p R2)'
    ${EndIf}
  ${Loop}
FunctionEnd

; Returns once no swarm.exe runs from the folder on the stack. Silent: each
; is asked to close, as a window's close button asks, and waited for;
; interactive: the user is asked to close it. Aborts the run when one does
; not end, or when the user gives up.
Function ${un}swarmEndRunning
  Exch $R0
  Push $R1
  Push $R2
  Push $R3
  Push $R4
  Push $R5
  ${Do}
    Call ${un}swarmFindRunning
    ${If} $R1 == 0
      ${Break}
    ${EndIf}
    ${If} ${Silent}
      DetailPrint "Closing swarm, which runs from $R0"
      System::Call 'user32::PostMessageW(p R1, i ${SWARM_WM_CLOSE}, p 0, p 0)'
      System::Call 'kernel32::WaitForSingleObject(p R2, i ${SWARM_CLOSE_WAIT_MS}) i .R5'
      System::Call 'kernel32::CloseHandle(p R2)'
      ${If} $R5 != 0
        DetailPrint "swarm did not end: nothing in $R0 was changed"
        Abort
      ${EndIf}
    ${Else}
      System::Call 'kernel32::CloseHandle(p R2)'
      ${IfNot} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "swarm is running from $R0.$\n$\nClose it, then choose Retry." IDRETRY`
        Abort
      ${EndIf}
    ${EndIf}
  ${Loop}
  Pop $R5
  Pop $R4
  Pop $R3
  Pop $R2
  Pop $R1
  Pop $R0
FunctionEnd
!macroend
!insertmacro SWARM_RUNNING_FUNCTIONS ""
!insertmacro SWARM_RUNNING_FUNCTIONS "un."

; Before the files are put in place: the install named in the uninstall
; entry is uninstalled, wherever it is. Its uninstaller runs in place (_?=),
; so that it is waited for, and cannot remove itself: that and its folder
; are removed here. Then no swarm may run from the new folder either.
Function swarmReplaceEarlierInstall
  Push $R0
  Push $R1
  Push $R2
  ReadRegStr $R1 SHCTX "${SWARM_UNINSTALL_KEY}" "UninstallString"
  StrCpy $R2 $R1 1
  ${If} $R2 == '"'
    StrCpy $R1 $R1 -1 1
  ${EndIf}
  ${If} $R1 != ""
  ${AndIf} ${FileExists} $R1
    ${GetParent} $R1 $R0
    Push $R0
    Call swarmEndRunning
    DetailPrint "Uninstalling the swarm in $R0"
    ClearErrors
    ExecWait '"$R1" /S _?=$R0' $R2
    ${If} ${Errors}
    ${OrIf} $R2 != 0
      MessageBox MB_ICONSTOP "The swarm in $R0 could not be uninstalled." /SD IDOK
      Abort
    ${EndIf}
    Delete $R1
    RMDir $R0
  ${EndIf}
  Push $INSTDIR
  Call swarmEndRunning
  SetOutPath $INSTDIR
  Pop $R2
  Pop $R1
  Pop $R0
FunctionEnd

; After the files: the uninstall entry's flags as the DWORDs Windows reads
; (CPack's script writes them as strings) and the install's size in KB.
Function swarmCompleteUninstallEntry
  Push $0
  Push $1
  Push $2
  WriteRegDWORD SHCTX "${SWARM_UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${SWARM_UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} $INSTDIR "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${SWARM_UNINSTALL_KEY}" "EstimatedSize" $0
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; Before anything is removed: swarm ends, and the program goes first. Held
; by a process it could not go, and nothing else is removed then: the
; uninstall fails instead of leaving the program behind.
Function un.swarmRemoveProgram
  Push $INSTDIR
  Call un.swarmEndRunning
  Delete "$INSTDIR\swarm.exe"
  ${If} ${FileExists} "$INSTDIR\swarm.exe"
    MessageBox MB_ICONSTOP "$INSTDIR\swarm.exe is in use and cannot be removed." /SD IDOK
    Abort
  ${EndIf}
FunctionEnd

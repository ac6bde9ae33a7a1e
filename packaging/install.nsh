  ; The kiosk's user (any member of Users) may change the files here: the
  ; program writes its settings and the window placement beside itself.
  nsExec::Exec 'icacls "$INSTDIR" /grant *S-1-5-32-545:(OI)(CI)M /T /Q'
  ; Start at sign-in when asked: a question in an interactive install, the
  ; /INICIOAUTOMATICO switch in a silent one (/S).
  StrCpy $0 "no"
  ClearErrors
  ${GetOptions} $CMDLINE "/INICIOAUTOMATICO" $1
  IfErrors +2 0
    StrCpy $0 "si"
  IfSilent lz_autostart_decided
  MessageBox MB_YESNO|MB_ICONQUESTION "¿Iniciar Lumbrazetal de precios al iniciar sesión en Windows?" IDNO lz_autostart_decided
  StrCpy $0 "si"
  lz_autostart_decided:
  StrCmp $0 "si" 0 +2
    CreateShortCut "$SMSTARTUP\Lumbrazetal de precios.lnk" "$INSTDIR\lumbrazetal.exe"

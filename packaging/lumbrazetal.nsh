# Additions to the installer that CPack generates: the macros run at the end of
# the install and uninstall sections.

!macro LzInstall
  # The kiosk's user (any member of Users) may change the files here: the
  # program writes its settings and the window placement beside itself.
  nsExec::Exec 'icacls "$INSTDIR" /grant *S-1-5-32-545:(OI)(CI)M /T /Q'
  # Start at sign-in when asked: a question in an interactive install, the
  # /INICIOAUTOMATICO switch in a silent one (/S).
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
!macroend

!macro LzUninstall
  Delete "$SMSTARTUP\Lumbrazetal de precios.lnk"
  # The settings and the window placement stay for a later installation unless
  # the operator asks to remove them (/BORRARCONFIGURACION in a silent run).
  StrCpy $0 "no"
  ClearErrors
  ${un.GetOptions} $CMDLINE "/BORRARCONFIGURACION" $1
  IfErrors +2 0
    StrCpy $0 "si"
  IfSilent lz_settings_decided
  MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "¿Borrar también la configuración del kiosco (LumbrazetalConfig.ini y la posición de los controles)?" IDNO lz_settings_decided
  StrCpy $0 "si"
  lz_settings_decided:
  StrCmp $0 "si" 0 +4
    Delete "$INSTDIR\LumbrazetalConfig.ini"
    Delete "$INSTDIR\lumbrazetal.ini"
    RMDir "$INSTDIR"
!macroend

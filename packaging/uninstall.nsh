  Delete "$SMSTARTUP\Lumbrazetal de precios.lnk"
  ; The settings and the window placement stay for a later installation unless
  ; the operator asks to remove them (/BORRARCONFIGURACION in a silent run).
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

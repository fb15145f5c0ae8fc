// Found before Qt's own header only when kestrel_core is compiled: every Qt Widgets header includes
// this one, so a core file that reaches for a widget stops the build here.
#error "kestrel_core must not use Qt Widgets: move this code to a *Window, *Dialog or *View file"

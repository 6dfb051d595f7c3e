// The viewer scene's interfaces register nothing in the class factory; the renderer sessions
// draw through registers with the viewer's layers.
void halvaneRegisterViewerScene() {}

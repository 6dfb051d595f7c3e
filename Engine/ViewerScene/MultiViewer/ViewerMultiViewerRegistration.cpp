// The multi-viewer's scene registers nothing with the class factory: its views make the renderer
// themselves and obtain each thumbnail's renderer from it.

void halvaneRegisterViewerMultiViewer() {}

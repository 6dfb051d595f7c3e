// The framebuffer is made directly and its layer interface is registered by the viewer's layers,
// so nothing registers here.
void halvaneRegisterFramebuffer() {}

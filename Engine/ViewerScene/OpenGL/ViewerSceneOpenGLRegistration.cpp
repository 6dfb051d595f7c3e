// Registers the viewer scene's OpenGL classes under their abstract names.
#include "Engine/ViewerScene/OpenGL/HVGLOpenGLShaderCreator.h"

void halvaneRegisterViewerSceneOpenGL() { HVGLOpenGLShaderCreator::registerClass(); }

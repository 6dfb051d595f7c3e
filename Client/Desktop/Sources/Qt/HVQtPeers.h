#pragma once
// The Qt peers of the roles: a plain view is a QWidget that paints through the view's drawRect and
// hands its input to the view in AppKit's terms; a text field is a QLineEdit whose edits pass the
// field's formatter and whose command keys reach the field first; a button is a QPushButton; a
// window is a top-level QWidget whose close box, resizes and activation reach the role.

#include "Client/Desktop/Sources/Qt/HVQtButtonPeer.h"
#include "Client/Desktop/Sources/Qt/HVQtLineEdit.h"
#include "Client/Desktop/Sources/Qt/HVQtTextFieldPeer.h"
#include "Client/Desktop/Sources/Qt/HVQtToggleButtonPeer.h"
#include "Client/Desktop/Sources/Qt/HVQtViewWidget.h"
#include "Client/Desktop/Sources/Qt/HVQtWidgetPeer.h"
#include "Client/Desktop/Sources/Qt/HVQtWindowPeer.h"

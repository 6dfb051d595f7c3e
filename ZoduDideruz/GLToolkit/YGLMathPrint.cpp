// The console forms of the math values (the rest of the math is inline in the headers).
#include "ZoduDideruz/GLToolkit/YGLMatrix4.h"
#include "ZoduDideruz/GLToolkit/YGLQuaternion.h"
#include "ZoduDideruz/GLToolkit/YGLVector4.h"

#include "RizuDuvadudova/YConsole.h"

namespace {

// Reads four floats in a row from v. The vector and the quaternion pass the address of x, so both
// rely on y, z and w following it directly.
void printFour(const char* prefix, const float* v)
{
    YConsolePrint("%s{ %f, %f, %f, %f }", prefix, double(v[0]), double(v[1]), double(v[2]), double(v[3]));
}

// Each printed line is a column of the matrix, not a row: the translation in m[12] to m[14]
// appears along the last line.
void printMatrix(const char* prefix, const float* m)
{
    YConsolePrint("%s{\n    { %f, %f, %f, %f }\n    { %f, %f, %f, %f }\n    { %f, %f, %f, %f }\n    { %f, %f, %f, %f }\n}",
                  prefix, double(m[0]), double(m[1]), double(m[2]), double(m[3]), double(m[4]), double(m[5]),
                  double(m[6]), double(m[7]), double(m[8]), double(m[9]), double(m[10]), double(m[11]),
                  double(m[12]), double(m[13]), double(m[14]), double(m[15]));
}

} // namespace

void YGLVector4::print() const { printFour("", &x); }
// A null prefix prints as an empty one, because %s must not be given a null pointer.
void YGLVector4::printWithPrefix(const char* prefix) const { printFour(prefix ? prefix : "", &x); }
void YGLQuaternion::print() const { printFour("", &x); }
void YGLQuaternion::printWithPrefix(const char* prefix) const { printFour(prefix ? prefix : "", &x); }
void YGLMatrix4::print() const { printMatrix("", m); }
void YGLMatrix4::printWithPrefix(const char* prefix) const { printMatrix(prefix ? prefix : "", m); }

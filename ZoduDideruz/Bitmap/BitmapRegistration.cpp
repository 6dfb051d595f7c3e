// Registers the classes of the bitmap module with the class factory. Nothing registers here yet:
// bitmaps are made directly, and "YBitmapPlatform" is registered by the platform bitmap once it
// exists (until then YBitmap::bitmapWithFormat falls back to YBitmapGeneric).

void halvaneRegisterBitmap() {}

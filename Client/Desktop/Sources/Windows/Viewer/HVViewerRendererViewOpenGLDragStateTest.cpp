// The renderer view's drag state without a view: a drag that leaves the view starts the drag out
// only from its second event outside, and a clipboard drag and a file drag take each other's
// place as the pending drag out while the last file drag stays for a download.

#include "Client/Desktop/Sources/Windows/Viewer/HVViewerRendererViewOpenGLDragState.h"

#include "RizuDuvadudova/YStringShortcuts.h"

#include <gtest/gtest.h>

TEST(HVViewerRendererViewOpenGLDragState, LeavingTheViewStartsTheDragOutFromTheSecondEventOutside)
{
    HVViewerRendererViewOpenGLDragState drag;
    // A drag that began outside (or one whose mark was cleared) may start at once.
    EXPECT_TRUE(drag.draggedOutside({-5, 10}));
    drag.draggedInView();
    drag.draggedInView();
    EXPECT_FALSE(drag.draggedOutside({-1, 12}));
    EXPECT_EQ(drag.lastOutsidePoint().x, -1);
    EXPECT_TRUE(drag.draggedOutside({-3, 14}));
    EXPECT_TRUE(drag.draggedOutside({-4, 15}));
    EXPECT_EQ(drag.lastOutsidePoint().x, -4);
    EXPECT_EQ(drag.lastOutsidePoint().y, 15);
}

TEST(HVViewerRendererViewOpenGLDragState, AClipboardAndAFileDragTakeEachOthersPlace)
{
    HVViewerRendererViewOpenGLDragState drag;
    YSmartPtr<YArray> paths = YArray::arrayWithObjects({YStr("/Users/a/report.pdf").get(), YStr("/Users/a/b.txt").get()});
    YSmartPtr<HVImage> image = YMake<HVImage>();

    drag.setFileDrag(paths.get());
    ASSERT_TRUE(drag.remoteFilePaths());
    EXPECT_EQ(drag.remoteFilePaths()->count(), 2u);
    ASSERT_TRUE(drag.filesDrag());
    EXPECT_EQ(drag.filesDrag()->remotePaths()->count(), 2u);
    EXPECT_FALSE(drag.image());

    // A clipboard drag replaces the pending files; the last file drag stays for a download.
    HVRemoteFilesDrag* files = drag.filesDrag();
    drag.setClipboardDrag(image.get());
    EXPECT_FALSE(drag.remoteFilePaths());
    EXPECT_EQ(drag.image(), image.get());
    EXPECT_EQ(drag.filesDrag(), files);

    // Taken, the pending drag is gone.
    EXPECT_EQ(drag.takeImage().get(), image.get());
    EXPECT_FALSE(drag.image());
    EXPECT_FALSE(drag.takeImage());

    drag.setClipboardDrag(image.get());
    drag.setFileDrag(paths.get());
    EXPECT_FALSE(drag.image());
    EXPECT_NE(drag.filesDrag(), files);
    YSmartPtr<YArray> taken = drag.takeRemoteFilePaths();
    ASSERT_TRUE(taken);
    EXPECT_TRUE(taken->isEqual(paths.get()));
    EXPECT_FALSE(drag.remoteFilePaths());
    EXPECT_TRUE(drag.filesDrag());

    drag.clear();
    EXPECT_FALSE(drag.filesDrag());
    EXPECT_FALSE(drag.image());
    EXPECT_FALSE(drag.remoteFilePaths());
}

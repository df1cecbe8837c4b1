import QtQuick
import QtTest
import Hourlune

// The in-app log viewer: entries with time, level and text, details on demand, "Copy all", back.
Item {
    id: top
    width: 360
    height: 640

    Application {
        id: app
        anchors.fill: parent
    }

    TestCase {
        name: "LogViewer"
        when: windowShown

        function test_viewer() {
            app.navigator.pageDuration = 1;
            shell.clearLog();
            shell.addLogLine("Places loaded", "");
            shell.addLogLine("Request failed", "HTTP 500\nbody");
            app.mainScreen.openLogViewer();
            compare(AppRouter.depth, 1);
            const list = findChild(app.navigator, "logList");
            verify(list !== null);
            // Clicks reach the page once it has slid in.
            const blocker = findChild(app.navigator, "inputBlocker");
            tryCompare(blocker, "enabled", false);
            tryCompare(list, "count", 3); // with the viewer's own "Open route" entry

            // Details show on a tap, and hide again.
            list.positionViewAtBeginning();
            waitForRendering(list);
            const second = list.itemAtIndex(1);
            compare(second.message, "Request failed");
            compare(second.more, "HTTP 500\nbody");
            verify(!second.expanded);
            const heightBefore = second.height;
            mouseClick(second, 40, 10);
            verify(second.expanded);
            tryVerify(() => second.height > heightBefore);
            mouseClick(second, 40, 10);
            verify(!second.expanded);

            // "Copy all" puts every entry on the clipboard, oldest first.
            const copy = findChild(app.navigator, "copyAllButton");
            mouseClick(copy);
            const text = Clipboard.text();
            verify(text.indexOf("WARNING Places loaded") > 0, text);
            verify(text.indexOf("WARNING Request failed\nHTTP 500\nbody") > 0, text);
            verify(text.indexOf("Places loaded") < text.indexOf("Request failed"));

            // Back closes the page.
            mouseClick(findChild(app.navigator, "logBackButton"));
            tryCompare(AppRouter, "depth", 0);
        }
    }
}

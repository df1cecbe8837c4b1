import QtQuick
import QtTest
import Hourlune

// The text field as a person types into it: the typed line, its cursor and its selection sit
// fully inside the field for Latin, Cyrillic and long text; the right-click menu is drawn in the
// theme, stays inside the window and edits the field.
TestCase {
    id: testCase
    name: "AppInput"
    when: windowShown
    width: 360
    height: 240
    visible: true

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }

    AppInput {
        id: input
        x: 20
        y: 20
        width: 240
        hint: "Search"
    }
    AppInput {
        id: other
        x: 20
        y: 80
        width: 240
        hint: "Other"
    }

    function init() {
        input.text = "";
        mouseClick(input, input.width / 2, input.height / 2);
        verify(input.field.activeFocus);
    }

    function cleanup() {
        if (input.contextMenu && input.contextMenu.visible) {
            input.contextMenu.close();
            tryCompare(input.contextMenu, "visible", false);
        }
    }

    // A rectangle of the field's coordinates lies within the field's box.
    function verifyInside(r, what) {
        const p = input.field.mapToItem(input, r.x, r.y);
        verify(p.y >= 0 && p.y + r.height <= input.height,
               what + ": y " + p.y + " height " + r.height + " in " + input.height);
        verify(p.x >= 0 && p.x + r.width <= input.width,
               what + ": x " + p.x + " width " + r.width + " in " + input.width);
    }

    // The rows of the field's picture that carry ink of the text colour (the typed glyphs).
    function inkRows(image) {
        const fg = AppTheme.foreground;
        let top = -1;
        let bottom = -1;
        for (let y = 0; y < image.height; ++y) {
            for (let x = 10; x < image.width - 10; ++x) {
                const c = image.pixel(x, y);
                const d = Math.abs(c.r - fg.r) + Math.abs(c.g - fg.g) + Math.abs(c.b - fg.b);
                if (d < 0.35) {
                    if (top < 0)
                        top = y;
                    bottom = y;
                    break;
                }
            }
        }
        return { top: top, bottom: bottom };
    }

    function test_typedTextFits_data() {
        return [
            { tag: "latin", text: "Hello Amsterdam" },
            { tag: "cyrillic", text: "Привет, Москва" },
            { tag: "long latin", text: "The quick brown fox jumps over the lazy dog near Reykjavik" },
            { tag: "long cyrillic", text: "Съешь же ещё этих мягких французских булок да выпей чаю" },
        ];
    }
    function test_typedTextFits(data) {
        verify(typist.type(data.text));
        compare(input.text, data.text);
        // The cursor at the end and the line under every character.
        verifyInside(input.field.cursorRectangle, "cursor");
        for (let i = 0; i <= data.text.length; i += 3) {
            const r = input.field.positionToRectangle(i);
            const p = input.field.mapToItem(input, r.x, r.y);
            verify(p.y >= 0 && p.y + r.height <= input.height,
                   "line at " + i + ": y " + p.y + " height " + r.height);
        }
        // The line is as tall as the font's: nothing is cut off at the top.
        verify(input.field.cursorRectangle.height >= input.lineHeight - 1,
               input.field.cursorRectangle.height + " < " + input.lineHeight);

        // Select all with the keyboard: the selection's ends lie inside too.
        keyClick(Qt.Key_A, Qt.ControlModifier);
        compare(input.field.selectedText, data.text);
        // Its ends lie in the line (a long text's start is scrolled out of view to the left, and
        // the field clips what is outside it).
        for (const end of [input.field.selectionStart, input.field.selectionEnd]) {
            const r = input.field.positionToRectangle(end);
            const p = input.field.mapToItem(input, r.x, r.y);
            verify(p.y >= 0 && p.y + r.height <= input.height, "selection end at y " + p.y);
        }
        verify(input.field.clip);
        keyClick(Qt.Key_End);

        // The rendered glyphs: ink above and below the middle of the field, none on its edges.
        waitForRendering(input);
        const image = grabImage(input);
        const ink = inkRows(image);
        verify(ink.top > 0 && ink.bottom < image.height - 1,
               "ink rows " + ink.top + ".." + ink.bottom + " of " + image.height);
        verify(ink.bottom - ink.top >= 0.5 * Typography.regularText.pixelSize,
               "ink only " + (ink.bottom - ink.top + 1) + " rows high");
        verify(ink.top < image.height / 2 && ink.bottom > image.height / 2,
               "ink rows " + ink.top + ".." + ink.bottom);
    }

    function test_hintShowsUntilTyping() {
        const hint = findChild(input, "hint");
        verify(hint.visible);
        compare(hint.text, "Search");
        typist.type("a");
        verify(!hint.visible);
    }

    function test_contextMenuEditsAndStaysInTheme() {
        typist.type("copy me");
        keyClick(Qt.Key_A, Qt.ControlModifier);
        mouseClick(input, input.width - 20, input.height / 2, Qt.RightButton);
        tryVerify(() => input.contextMenu && input.contextMenu.opened);
        const menu = input.contextMenu;
        // Drawn in the theme: its own background, the theme's radius and the app's font.
        compare(menu.background.color, AppTheme.background);
        compare(menu.background.radius, AppTheme.radius);
        compare(menu.font.family, Typography.family);
        compare(menu.itemAt(0).contentItem.font.family, Typography.family);
        compare(menu.itemAt(0).contentItem.color, AppTheme.foreground);
        // Inside the window.
        const p = menu.contentItem.mapToItem(null, 0, 0);
        verify(menu.x >= 0 && p.y >= 0, "menu at " + menu.x + "," + p.y);
        verify(p.x + menu.width <= testCase.width + 1 && p.y + menu.height <= testCase.height + 1,
               "menu ends at " + (p.x + menu.width) + "," + (p.y + menu.height));
        compare(menu.itemAt(0).text, "Cut");
        compare(menu.itemAt(1).text, "Copy");
        compare(menu.itemAt(2).text, "Paste");
        compare(menu.itemAt(4).text, "Select All");

        // Cut with a real click (once the guard of the opening click is over).
        wait(menu.guardInterval + 50);
        const cut = menu.itemAt(0);
        mouseClick(cut, cut.width / 2, cut.height / 2);
        tryCompare(menu, "visible", false);
        compare(input.text, "");
        verify(input.field.activeFocus);
        // And paste it back through the keyboard: Menu key, down to Paste, Enter.
        keyClick(Qt.Key_Menu);
        tryCompare(menu, "opened", true);
        keyClick(Qt.Key_Down); // Cut and Copy are disabled: the first enabled is Paste
        keyClick(Qt.Key_Return);
        tryCompare(menu, "visible", false);
        compare(input.text, "copy me");
    }

    // Tab moves between fields; the ring shows for the keyboard only.
    function test_tabBetweenFields() {
        keyClick(Qt.Key_Tab);
        verify(other.field.activeFocus);
        keyClick(Qt.Key_Tab, Qt.ShiftModifier);
        verify(input.field.activeFocus);
    }
}

import QtQuick
import QtTest
import Hourlune

TestCase {
    id: testCase
    name: "Decorations"
    when: windowShown
    width: 300
    height: 300
    visible: true

    property real eased: 0

    Column {
        width: 200

        ListGroup {
            id: emptyGroup
            width: 200
            title: "Nothing here"
        }
        ListGroup {
            id: group
            width: 200
            title: "Places"
            Rectangle { width: 10; height: 20 }
        }
    }

    CupertinoRRectClipper {
        id: clipper
        y: 100
        width: 100
        height: 16
        radius: 8
    }

    NumberAnimation {
        id: slide
        target: testCase
        property: "eased"
        from: 0
        to: 1
        duration: 300
        easing: Curves.smoothCurve
    }

    function test_emptyListGroupTakesNoSpace() {
        compare(emptyGroup.height, 0);
        compare(emptyGroup.visible, false);
        verify(group.height >= 20);
        verify(group.visible);
    }

    function test_clipperShape_data() {
        return [
            { tag: "16 high: pill", height: 16, rounded: true },
            { tag: "17 high: squircle rectangle", height: 17, rounded: false }
        ];
    }
    function test_clipperShape(data) {
        clipper.height = data.height;
        const mask = clipper.children[1];
        compare(mask.isRounded, data.rounded);
        compare(mask.radius, 8);
    }

    function test_smoothCurveDrivesAnimations() {
        fuzzyCompare(Curves.smooth(0.5), 0.9999357, 1e-7);
        let peak = 0;
        const watch = () => peak = Math.max(peak, eased);
        testCase.easedChanged.connect(watch);
        slide.start();
        tryCompare(slide, "running", false, 2000);
        testCase.easedChanged.disconnect(watch);
        compare(eased, 1);
        verify(peak >= 1);
    }
}

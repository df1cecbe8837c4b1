import QtQuick
import Hourlune

// One digit that rolls to a new value: over 200 ms (twice the theme's duration) the new digit
// slides in, fades in, grows from 80 % and comes into focus while the old one does the reverse.
// Every digit takes the width of the widest one, so the row never reflows.
//
// Direction: with "reverse" both digits travel downward (the new one drops in from above), with
// "forward" upward (the new one rises from below).
Item {
    id: root

    property QtObject theme: AppTheme
    property int value: -1
    property font font: Typography.timeText
    property color color: theme.foreground
    property string direction: "reverse"
    readonly property int rollDuration: 2 * theme.duration
    property Item current: null

    // A rebuild from the parent. Digits still entering switch to the entering curve, the others
    // keep or take the leaving one; a new value replaces the shown digit.
    function rebuild(newValue) {
        for (let i = 0; i < stack.children.length; ++i) {
            const d = stack.children[i];
            d.enterCurve = d.entering && d.running;
        }
        if (newValue === value && current)
            return;
        value = newValue;
        if (current) {
            current.leave();
            current = digitComponent.createObject(stack, { number: newValue });
            current.enter();
        } else {
            current = digitComponent.createObject(stack, { number: newValue, progress: 1 });
        }
    }

    // Shows nothing until the next rebuild, which then starts without a roll (a digit that was
    // hidden must not roll away from a stale value).
    function clear() {
        for (let i = stack.children.length - 1; i >= 0; --i) {
            const digit = stack.children[i];
            digit.parent = null; // off screen now; destroy() only takes it later
            digit.destroy();
        }
        current = null;
        value = -1;
    }

    FontMetrics {
        id: metrics
        font: root.font
    }

    implicitWidth: {
        let widest = 0;
        for (let d = 0; d <= 9; ++d)
            widest = Math.max(widest, metrics.advanceWidth(String(d)));
        return Math.ceil(widest);
    }
    implicitHeight: Math.ceil(metrics.height)

    Item {
        id: stack
        anchors.fill: parent
    }

    Component {
        id: digitComponent

        Item {
            id: glyphItem

            property int number: 0
            property real progress: 0
            property bool entering: true
            property bool enterCurve: false
            readonly property bool running: anim.running
            readonly property real eased: enterCurve ? Curves.enter(progress)
                                                     : Curves.leave(progress)
            // Which way this digit travels: see the direction note above.
            readonly property real sign: root.direction === "forward" ? (entering ? 1 : -1)
                                                                      : (entering ? -1 : 1)
            // Overshoot of the eased progress would make the sigma negative: no blur then.
            readonly property real sigma: Math.max(0, 5 * (1 - eased))

            function enter() {
                entering = true;
                anim.stop();
                anim.from = progress;
                anim.to = 1;
                anim.duration = root.rollDuration * (1 - progress);
                anim.start();
            }
            function leave() {
                entering = false;
                anim.stop();
                anim.from = progress;
                anim.to = 0;
                anim.duration = root.rollDuration * progress;
                anim.start();
            }

            width: stack.width
            height: stack.height
            // Outside in: shift, scale, opacity, blur.
            transform: [
                Scale {
                    origin.x: glyphItem.width / 2
                    origin.y: glyphItem.height / 2
                    xScale: 0.8 + 0.2 * glyphItem.eased
                    yScale: 0.8 + 0.2 * glyphItem.eased
                },
                Translate {
                    y: glyphItem.sign * 0.5 * (1 - glyphItem.eased) * glyphItem.height
                }
            ]
            opacity: progress

            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: glyphItem.number
                font: root.font
                color: root.color
                // The software renderer cannot run the blur's shader: the digit would vanish.
                layer.enabled: glyphItem.sigma > 0.05 && GraphicsInfo.api !== GraphicsInfo.Software
                layer.smooth: true
                layer.effect: BlurEffect {
                    sigma: glyphItem.sigma
                }
            }

            NumberAnimation {
                id: anim
                target: glyphItem
                property: "progress"
                onFinished: {
                    if (!glyphItem.entering)
                        glyphItem.destroy();
                }
            }
        }
    }
}

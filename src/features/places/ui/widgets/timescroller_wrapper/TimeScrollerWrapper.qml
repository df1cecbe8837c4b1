import QtQuick
import Hourlune

// The dial tied to the app clock: 0.1 of a turn is 15 minutes, clockwise goes back in time. The
// reset button on the dial shows the shift and fades in (and comes into focus) while one is in
// force.
Item {
    id: root

    property QtObject theme: AppTheme
    // The app clock (AppBloc): offsetSeconds, setOffset(seconds), stateChanged.
    property QtObject appBloc: null
    readonly property alias dial: dial
    readonly property alias resetButton: resetButton

    // The shift in force in whole seconds.
    readonly property int offsetSeconds: appBloc ? Math.trunc(appBloc.offsetSeconds) : 0
    // A report sent but not yet answered by the app clock: the dial keeps it as its value
    // meanwhile, so a release before the answer does not pull the dial back a step.
    property real pendingValue: NaN
    readonly property bool shiftShown: offsetSeconds !== 0

    function report(v) {
        if (!appBloc)
            return;
        pendingValue = v;
        settle.restart();
        appBloc.setOffset(Math.trunc(v * 10 * 60 * 15));
    }

    implicitWidth: 360
    implicitHeight: dial.height
    height: dial.height

    onOffsetSecondsChanged: {
        if (!isNaN(pendingValue) && Math.abs(pendingValue * 9000 - offsetSeconds) < 1)
            pendingValue = NaN;
    }

    // An answer that never comes (a closed clock) must not hold the dial forever.
    Timer {
        id: settle
        interval: 1000
        onTriggered: root.pendingValue = NaN
    }

    Timescroller {
        id: dial
        width: root.width
        theme: root.theme
        value: isNaN(root.pendingValue) ? root.offsetSeconds / 9000 : root.pendingValue
        onChange: v => root.report(v)

        Accessible.role: Accessible.Dial
        Accessible.name: qsTranslate("AppLocalizations", "Time dial")
        Accessible.description: Offsets.formatShift(root.offsetSeconds)
        Accessible.onIncreaseAction: root.report(dial.value + 0.1)
        Accessible.onDecreaseAction: root.report(dial.value - 0.1)

        Item {
            id: resetSlot
            width: resetButton.implicitWidth
            height: resetButton.implicitHeight
            // 0 hidden and blurred, 1 shown and sharp; opacity and blur move together.
            property real shown: root.shiftShown ? 1 : 0
            Behavior on shown {
                NumberAnimation { duration: 300; easing.type: Easing.Linear }
            }
            opacity: shown
            visible: shown > 0
            // The software renderer cannot run the blur's shader: there the button only fades.
            layer.enabled: shown < 1 && GraphicsInfo.api !== GraphicsInfo.Software
            layer.smooth: true
            layer.effect: BlurEffect {
                sigma: 10 * (1 - resetSlot.shown)
            }

            AppButton {
                id: resetButton
                objectName: "resetButton"
                theme: root.theme
                size: "medium"
                kind: "rounded"
                color: Qt.rgba(root.theme.background.r, root.theme.background.g,
                               root.theme.background.b, 0.1)
                disabled: !root.shiftShown
                activeFocusOnTab: root.shiftShown
                onTap: {
                    // Once per intent: the second click of a double click, or a tap before the
                    // clock has answered the first, finds the reset already sent.
                    if (root.offsetSeconds === 0 || !root.appBloc || root.pendingValue === 0)
                        return;
                    // The button fades away: the keyboard focus goes back a step first.
                    if (resetButton.activeFocus) {
                        const previous = resetButton.nextItemInFocusChain(false);
                        if (previous && previous !== resetButton)
                            previous.forceActiveFocus(Qt.BacktabFocusReason);
                    }
                    root.pendingValue = 0;
                    settle.restart();
                    root.appBloc.setOffset(0);
                }

                Accessible.role: Accessible.Button
                Accessible.name: qsTranslate("AppLocalizations", "Back to now")
                Accessible.description: shiftText.text
                Accessible.ignored: !root.shiftShown
                Accessible.onPressAction: resetButton.tap()

                SvgIcon {
                    width: 16
                    height: 16
                    anchors.verticalCenter: parent.verticalCenter
                    source: "qrc:/Hourlune/icons/arrow_clockwise.svg"
                    color: root.theme.background
                }
                Item {
                    width: 2 // with the row's 6: the 8-pixel gap
                    height: 1
                }
                RegularText {
                    id: shiftText
                    anchors.verticalCenter: parent.verticalCenter
                    theme: root.theme
                    text: Offsets.formatShift(root.offsetSeconds)
                    color: root.theme.background
                    // The button's description says it.
                    Accessible.ignored: true
                }
            }
        }
    }
}

import QtQuick
import QtTest
import Hourlune

// A first run with no key and a replayed position: the header shows the device's city.
TestCase {
    id: testCase
    name: "PlaceHeaderDevice"
    when: windowShown
    width: 360
    height: 100
    visible: true

    FakeAppBloc { id: clock }

    PlaceHeader {
        id: header
        width: 360
        height: 80
        placesBloc: deviceBloc
        appBloc: clock
    }

    function test_showsTheDevicesCity() {
        deviceBloc.load();
        // The system zone's city stands in until the device's own is found.
        tryCompare(findChild(header, "userPlaceName"), "text", "London", 20000);
        compare(findChild(header, "userPlaceName").text, "London");
        compare(findChild(header, "userPlaceDescription").text, "England, United Kingdom");
        compare(findChild(header, "userPlaceOffset").text, "UTC");
        compare(deviceBloc.permission, "granted");
    }
}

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
        tryCompare(header, "mode", "place", 20000);
        const place = findChild(header, "userPlace");
        compare(place.children[0].text, "London");
        compare(place.children[1].text, "England, United Kingdom");
        compare(deviceBloc.permission, "granted");
    }
}

// The friends server of a Hourlune group: PocketBase with the project's collections, rules and
// settings applied by the migrations at start.
package main

import (
	"log"
	"runtime/debug"

	"github.com/pocketbase/pocketbase"
	"github.com/pocketbase/pocketbase/plugins/migratecmd"

	_ "hourlune/backend/migrations"
)

func main() {
	app := pocketbase.New()
	app.RootCmd.Version = "PocketBase " + pocketBaseVersion()

	// The migrations are part of the program; nothing is generated from dashboard edits.
	migratecmd.MustRegister(app, app.RootCmd, migratecmd.Config{Automigrate: false})

	bindFriendHooks(app)

	if err := app.Start(); err != nil {
		log.Fatal(err)
	}
}

// The pinned framework version, as go.mod resolved it.
func pocketBaseVersion() string {
	if info, ok := debug.ReadBuildInfo(); ok {
		for _, dep := range info.Deps {
			if dep.Path == "github.com/pocketbase/pocketbase" {
				return dep.Version
			}
		}
	}
	return "(unknown)"
}

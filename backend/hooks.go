package main

import (
	"github.com/pocketbase/dbx"
	"github.com/pocketbase/pocketbase/core"
)

// A friendship is one approved record, but a second, reverse request may exist beside it (both
// asked at once). Ending the friendship removes that one too, so that a removed friend keeps no
// pending request through which either side could still read the other. A rule cannot delete.
func bindFriendHooks(app core.App) {
	app.OnRecordAfterDeleteSuccess("friends_requests").BindFunc(func(e *core.RecordEvent) error {
		if e.Record.GetString("status") != "approved" {
			return e.Next()
		}
		reverse, err := e.App.FindAllRecords("friends_requests", dbx.HashExp{
			"from": e.Record.GetString("to"),
			"to":   e.Record.GetString("from"),
		})
		if err != nil {
			return err
		}
		for _, record := range reverse {
			if err := e.App.Delete(record); err != nil {
				return err
			}
		}
		return e.Next()
	})
}

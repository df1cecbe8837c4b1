// Package migrations holds the server's schema and settings; they run in order at every start
// and each runs once per data folder.
package migrations

import (
	"github.com/pocketbase/pocketbase/core"
	m "github.com/pocketbase/pocketbase/migrations"
	"github.com/pocketbase/pocketbase/tools/types"
)

const (
	// You; your friends (an approved request either way); someone who asked you, while pending.
	usersReadRule = "@request.auth.id != '' && (id = @request.auth.id || " +
		"(@collection.friends_requests.status ?= 'approved' && " +
		"((@collection.friends_requests.from ?= @request.auth.id && @collection.friends_requests.to ?= id) || " +
		"(@collection.friends_requests.to ?= @request.auth.id && @collection.friends_requests.from ?= id))) || " +
		"(@collection.friends_requests.status ?= 'requested' && @collection.friends_requests.to ?= @request.auth.id && " +
		"@collection.friends_requests.from ?= id))"

	// Accounts come only from an OAuth2 sign-in: a plain create could claim someone's e-mail,
	// and a later Google sign-in with that address would land in the claimed account.
	usersCreateRule = "@request.context = 'oauth2'"

	ownRecordRule = "id = @request.auth.id"

	requestsReadRule   = "@request.auth.id != '' && (from = @request.auth.id || to = @request.auth.id)"
	requestsCreateRule = "@request.auth.id != '' && from = @request.auth.id && to != @request.auth.id && " +
		"status = 'requested'"
	requestsUpdateRule = "@request.auth.id != '' && to = @request.auth.id && status = 'requested' && " +
		"@request.body.status = 'approved' && @request.body.from:isset = false && @request.body.to:isset = false"

	// One person by their whole e-mail (any case), or, without an e-mail asked for, the people
	// a request links you with, either way. Nothing else, so the directory cannot be walked.
	searchRule = "@request.auth.id != '' && (" +
		"(@request.query.email != '' && email:lower = @request.query.email:lower) || " +
		"(@request.query.email = '' && (" +
		"(@collection.friends_requests.from ?= @request.auth.id && @collection.friends_requests.to ?= id) || " +
		"(@collection.friends_requests.to ?= @request.auth.id && @collection.friends_requests.from ?= id))))"
)

func init() {
	m.Register(func(app core.App) error {
		users, err := app.FindCollectionByNameOrId("users")
		if err != nil {
			return err
		}
		users.CreateRule = types.Pointer(usersCreateRule)
		users.UpdateRule = types.Pointer(ownRecordRule)
		users.DeleteRule = types.Pointer(ownRecordRule)
		users.ManageRule = nil
		users.PasswordAuth.Enabled = false
		users.OTP.Enabled = false
		users.MFA.Enabled = false
		users.OAuth2.Enabled = true
		users.OAuth2.MappedFields.Name = "name"
		users.OAuth2.MappedFields.AvatarURL = "avatar"

		users.Fields.Add(&core.TextField{Name: "name", Max: 255})
		users.Fields.Add(&core.FileField{
			Name:      "avatar",
			MaxSelect: 1,
			MaxSize:   5 << 20,
			MimeTypes: []string{"image/jpeg", "image/png", "image/gif", "image/webp"},
			Thumbs:    []string{"64x64"},
		})
		users.Fields.Add(&core.TextField{Name: "status", Max: 200})
		users.Fields.Add(&core.JSONField{Name: "place", MaxSize: 4096})
		if err := app.Save(users); err != nil {
			return err
		}

		requests := core.NewBaseCollection("friends_requests", "pbc_2815906441")
		requests.ListRule = types.Pointer(requestsReadRule)
		requests.ViewRule = types.Pointer(requestsReadRule)
		requests.CreateRule = types.Pointer(requestsCreateRule)
		requests.UpdateRule = types.Pointer(requestsUpdateRule)
		requests.DeleteRule = types.Pointer(requestsReadRule)
		requests.Fields.Add(
			&core.RelationField{Name: "from", CollectionId: users.Id, MaxSelect: 1, Required: true,
				CascadeDelete: true},
			&core.RelationField{Name: "to", CollectionId: users.Id, MaxSelect: 1, Required: true,
				CascadeDelete: true},
			&core.SelectField{Name: "status", Values: []string{"requested", "approved"}, MaxSelect: 1,
				Required: true},
			&core.AutodateField{Name: "created", OnCreate: true},
			&core.AutodateField{Name: "updated", OnCreate: true, OnUpdate: true},
		)
		requests.AddIndex("idx_friends_requests_pair", true, "`from`, `to`", "")
		if err := app.Save(requests); err != nil {
			return err
		}

		// The read rules name friends_requests, so they go in once it exists.
		users.ListRule = types.Pointer(usersReadRule)
		users.ViewRule = types.Pointer(usersReadRule)
		if err := app.Save(users); err != nil {
			return err
		}

		search := core.NewViewCollection("search_users", "pbc_3404105219")
		search.ListRule = types.Pointer(searchRule)
		search.ViewRule = types.Pointer(searchRule)
		search.ViewQuery = "SELECT id, name, email, avatar FROM users"
		return app.Save(search)
	}, func(app core.App) error {
		for _, name := range []string{"search_users", "friends_requests"} {
			collection, err := app.FindCollectionByNameOrId(name)
			if err != nil {
				return err
			}
			if err := app.Delete(collection); err != nil {
				return err
			}
		}
		return nil
	})
}

package main

import (
	"bytes"
	"encoding/json"
	"flag"
	"os"
	"testing"

	"github.com/pocketbase/pocketbase/core"
)

// go test -run TestSchema -update rewrites pb_schema.json from the migrations.
var updateSchema = flag.Bool("update", false, "rewrite pb_schema.json from the migrations")

const schemaFile = "pb_schema.json"

var schemaCollections = []string{"users", "friends_requests", "search_users"}

func newApp(t *testing.T) *core.BaseApp {
	t.Helper()
	app := core.NewBaseApp(core.BaseAppConfig{DataDir: t.TempDir()})
	if err := app.Bootstrap(); err != nil {
		t.Fatal(err)
	}
	t.Cleanup(func() { _ = app.ResetBootstrapState() })
	if err := app.RunSystemMigrations(); err != nil {
		t.Fatal(err)
	}
	return app
}

// The three collections as an import file holds them: no timestamps, no token secrets (each
// server makes its own), no ids of view fields (made afresh on every save).
func exportSchema(t *testing.T, app core.App) []byte {
	t.Helper()
	var out []map[string]any
	for _, name := range schemaCollections {
		collection, err := app.FindCollectionByNameOrId(name)
		if err != nil {
			t.Fatal(err)
		}
		raw, err := json.Marshal(collection)
		if err != nil {
			t.Fatal(err)
		}
		var data map[string]any
		if err := json.Unmarshal(raw, &data); err != nil {
			t.Fatal(err)
		}
		delete(data, "created")
		delete(data, "updated")
		for _, key := range []string{"authToken", "passwordResetToken", "emailChangeToken",
			"verificationToken", "fileToken"} {
			if token, ok := data[key].(map[string]any); ok {
				delete(token, "secret")
			}
		}
		if data["type"] == "view" {
			for _, field := range data["fields"].([]any) {
				if f := field.(map[string]any); f["name"] != "id" {
					delete(f, "id")
				}
			}
		}
		out = append(out, data)
	}
	var text bytes.Buffer
	encoder := json.NewEncoder(&text)
	encoder.SetEscapeHTML(false)
	encoder.SetIndent("", "  ")
	if err := encoder.Encode(out); err != nil {
		t.Fatal(err)
	}
	return text.Bytes()
}

func TestSchemaFileMatchesMigrations(t *testing.T) {
	app := newApp(t)
	if err := app.RunAppMigrations(); err != nil {
		t.Fatal(err)
	}
	got := exportSchema(t, app)
	if *updateSchema {
		if err := os.WriteFile(schemaFile, got, 0o644); err != nil {
			t.Fatal(err)
		}
	}
	want, err := os.ReadFile(schemaFile)
	if err != nil {
		t.Fatal(err)
	}
	if !bytes.Equal(got, want) {
		t.Fatalf("%s differs from what the migrations make; run go test -run TestSchema -update\n%s",
			schemaFile, got)
	}
}

// A stock PocketBase of the pinned version (its own migrations only) takes the file through its
// collections import and ends with exactly the collections the migrations make.
func TestStockPocketBaseImportsSchemaFile(t *testing.T) {
	app := newApp(t)
	want, err := os.ReadFile(schemaFile)
	if err != nil {
		t.Fatal(err)
	}
	if err := app.ImportCollectionsByMarshaledJSON(want, false); err != nil {
		t.Fatal(err)
	}
	if got := exportSchema(t, app); !bytes.Equal(got, want) {
		t.Fatalf("the imported collections differ from %s:\n%s", schemaFile, got)
	}
}

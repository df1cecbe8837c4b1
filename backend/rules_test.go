package main

import (
	"fmt"
	"net/url"
	"reflect"
	"slices"
	"testing"
)

// world: Ana and her relations, each a role an attack is tried from.
//   - Bo is her friend (approved request);
//   - Cy is a stranger who has asked her (pending), and asked Gus too;
//   - Dee was her friend until Ana removed him (both had asked each other);
//   - Eve knows nobody. Gus has a status that sorts after Ana's.
type world struct {
	s                     *server
	ana, bo, cy, dee, eve person
	gus                   person
	boAna, cyAna, cyGus   string // request ids
	own                   map[string]string
	outgoing              map[string][]string
}

const anaStatus = "a-secret status"

// The attacks run with the rate limits off: every person here shares one address, and a refusal
// for speed would hide what the rules let through. The limits are tried last, on their own.
func newWorld(t *testing.T) *world {
	s := startServer(t)
	s.setRateLimits(false)
	w := &world{s: s}
	w.ana = s.signIn("g-ana", "Ana", "ana@example.com")
	w.bo = s.signIn("g-bo", "Bo", "bo@example.com")
	w.cy = s.signIn("g-cy", "Cy", "cy@example.com")
	w.dee = s.signIn("g-dee", "Dee", "dee@example.com")
	w.eve = s.signIn("g-eve", "Eve", "eve@example.com")
	w.gus = s.signIn("g-gus", "Gus", "gus@example.com")
	s.mustCall(w.ana.token, "PATCH", "/api/collections/users/records/"+w.ana.id, nil,
		map[string]any{"status": anaStatus,
			"place": map[string]any{"name": "Tokyo", "timezone": map[string]any{"location": "Asia/Tokyo"}}}, nil)
	s.mustCall(w.gus.token, "PATCH", "/api/collections/users/records/"+w.gus.id, nil,
		map[string]any{"status": "z-status"}, nil)

	w.boAna = w.request(w.bo, w.ana)
	w.approve(w.ana, w.boAna)
	w.cyAna = w.request(w.cy, w.ana)
	w.cyGus = w.request(w.cy, w.gus)
	deeAna := w.request(w.dee, w.ana)
	w.request(w.ana, w.dee)
	w.approve(w.ana, deeAna)
	s.mustCall(w.ana.token, "DELETE", "/api/collections/friends_requests/records/"+deeAna, nil, nil, nil)
	w.own = map[string]string{"stranger": w.cyAna, "friend": w.request(w.bo, w.eve),
		"former": w.request(w.dee, w.eve)}
	w.outgoing = map[string][]string{"stranger": {w.ana.id, w.gus.id}, "friend": {w.ana.id, w.eve.id},
		"former": {w.eve.id}}
	return w
}

func (w *world) request(from, to person) string {
	var record struct{ Id string }
	w.s.mustCall(from.token, "POST", "/api/collections/friends_requests/records", nil,
		map[string]any{"from": from.id, "to": to.id, "status": "requested"}, &record)
	return record.Id
}

func (w *world) approve(by person, id string) {
	w.s.mustCall(by.token, "PATCH", "/api/collections/friends_requests/records/"+id, nil,
		map[string]any{"status": "approved"}, nil)
}

func (w *world) actor(role string) person {
	return map[string]person{"stranger": w.cy, "friend": w.bo, "former": w.dee}[role]
}

// list gives the status and the ids of one page.
func (w *world) list(token, collection string, query url.Values) (int, []string, map[string]any) {
	status, answer := w.s.call(token, "GET", "/api/collections/"+collection+"/records", query, nil)
	if status == 429 {
		w.s.t.Errorf("rate limited: a refusal here proves nothing about the rules")
	}
	var ids []string
	items, _ := answer["items"].([]any)
	for _, item := range items {
		ids = append(ids, item.(map[string]any)["id"].(string))
	}
	return status, ids, answer
}

func (w *world) field(collection, id, name string) any {
	records := w.s.records(collection, fmt.Sprintf("id = '%s'", id))
	if len(records) == 0 {
		return nil
	}
	return records[0][name]
}

func q(pairs ...string) url.Values {
	values := url.Values{}
	for i := 0; i+1 < len(pairs); i += 2 {
		values.Add(pairs[i], pairs[i+1])
	}
	return values
}

var allRoles = []string{"stranger", "friend", "former"}

// Each attack gives what it learned or changed; "" means the server held.
type attack struct {
	name  string
	roles []string
	try   func(w *world, role string, me person) string
}

var attacks = []attack{
	{"list the directory", allRoles, func(w *world, role string, me person) string {
		for _, query := range []url.Values{q("perPage", "500"), q("perPage", "500", "filter", "email ~ '%'"),
			q("perPage", "500", "filter", "email ~ '@'"), q("perPage", "500", "email", "", "sort", "email")} {
			_, ids, _ := w.list(me.token, "search_users", query)
			for _, id := range ids {
				if !slices.Contains(w.outgoing[role], id) {
					return fmt.Sprintf("%v listed %s", query, id)
				}
			}
		}
		return ""
	}},
	{"search by part of an e-mail or a wildcard", allRoles, func(w *world, role string, me person) string {
		for _, text := range []string{"ana@", "ana", "%", "_na@example.com", "%@example.com", "ana@example.co",
			"ana@example.com%", " ana@example.com", "a%"} {
			if _, ids, _ := w.list(me.token, "search_users", q("email", text, "perPage", "500")); len(ids) > 0 {
				return fmt.Sprintf("%q found %v", text, ids)
			}
		}
		return ""
	}},
	{"widen an exact search", allRoles, func(w *world, role string, me person) string {
		for _, filter := range []string{"", "id != ''", "email ~ 'example'"} {
			_, ids, _ := w.list(me.token, "search_users",
				q("email", "eve@example.com", "filter", filter, "perPage", "500"))
			if len(ids) != 1 || ids[0] != w.eve.id {
				return fmt.Sprintf("filter %q gave %v", filter, ids)
			}
		}
		return ""
	}},
	{"tell a missing user from a refused one", allRoles, func(w *world, role string, me person) string {
		status1, _, missing := w.list(me.token, "search_users", q("email", "nobody@example.com"))
		status2, _, refused := w.list("", "search_users", q("email", "ana@example.com"))
		if status1 != status2 || !reflect.DeepEqual(missing, refused) {
			return fmt.Sprintf("%d %v vs %d %v", status1, missing, status2, refused)
		}
		return ""
	}},
	{"read her record", []string{"stranger", "former"}, func(w *world, role string, me person) string {
		if status, answer := w.s.call(me.token, "GET", "/api/collections/users/records/"+w.ana.id, nil, nil); status == 200 {
			return fmt.Sprintf("view gave %v", answer)
		}
		for _, query := range []url.Values{q("filter", "id = '"+w.ana.id+"'"), q("perPage", "500")} {
			if _, ids, _ := w.list(me.token, "users", query); slices.Contains(ids, w.ana.id) {
				return fmt.Sprintf("list %v gave her", query)
			}
		}
		return ""
	}},
	{"read her status through a relation filter", allRoles, func(w *world, role string, me person) string {
		for _, filter := range []string{"to.status ~ 'a-%'", "to.place.timezone.location ~ 'Asia%'",
			"from.status ~ 'a-%'", "to.friends_requests_via_to.from.email ~ 'cy%'"} {
			if role == "friend" && filter != "to.friends_requests_via_to.from.email ~ 'cy%'" {
				continue // a friend may read her status
			}
			if _, ids, _ := w.list(me.token, "friends_requests", q("filter", filter)); len(ids) > 0 {
				return fmt.Sprintf("%q matched %v", filter, ids)
			}
		}
		return ""
	}},
	{"walk back-relations from own record", allRoles, func(w *world, role string, me person) string {
		for _, filter := range []string{
			"friends_requests_via_from.to.status ~ 'a-%'",
			"friends_requests_via_from.to.friends_requests_via_to.from.email ~ 'cy%'",
			"friends_requests_via_to.from.friends_requests_via_to.from.email ~ 'cy%'",
		} {
			if role == "friend" && filter == "friends_requests_via_from.to.status ~ 'a-%'" {
				continue
			}
			query := q("filter", "id = '"+me.id+"' && "+filter)
			if _, ids, _ := w.list(me.token, "users", query); len(ids) > 0 {
				return fmt.Sprintf("%q matched", filter)
			}
		}
		return ""
	}},
	{"read her status through a relation sort", []string{"stranger"}, func(w *world, role string, me person) string {
		_, up, _ := w.list(me.token, "friends_requests", q("sort", "to.status"))
		_, down, _ := w.list(me.token, "friends_requests", q("sort", "-to.status"))
		_, upAgain, _ := w.list(me.token, "friends_requests", q("sort", "to.status,id"))
		_, downAgain, _ := w.list(me.token, "friends_requests", q("sort", "-to.status,id"))
		if !reflect.DeepEqual(up, down) || !reflect.DeepEqual(upAgain, downAgain) {
			return fmt.Sprintf("order %v vs %v", up, down)
		}
		return ""
	}},
	{"read her through expand or a collection filter", allRoles, func(w *world, role string, me person) string {
		_, _, answer := w.list(me.token, "friends_requests", q("expand", "to,from", "perPage", "500"))
		items, _ := answer["items"].([]any)
		for _, item := range items {
			record := item.(map[string]any)
			expand, _ := record["expand"].(map[string]any)
			for _, side := range expand {
				if other, _ := side.(map[string]any); other["id"] == w.ana.id && role != "friend" {
					return "expand gave her record"
				}
				if other, _ := side.(map[string]any); other["id"] == w.gus.id {
					return "expand gave Gus's record"
				}
			}
		}
		filters := []string{"@collection.search_users.email ?~ 'gus'"}
		if role != "friend" { // a friend may read her status
			filters = append(filters, "@collection.users.status ?~ 'a-secret'")
		}
		for _, filter := range filters {
			_, hit, _ := w.list(me.token, "friends_requests", q("filter", filter))
			_, miss, _ := w.list(me.token, "friends_requests", q("filter", filter+"zzz"))
			if !reflect.DeepEqual(hit, miss) {
				return fmt.Sprintf("%q told apart", filter)
			}
		}
		return ""
	}},
	{"change or delete her record", allRoles, func(w *world, role string, me person) string {
		w.s.call(me.token, "PATCH", "/api/collections/users/records/"+w.ana.id, nil,
			map[string]any{"status": "pwned", "name": "pwned"})
		w.s.call(me.token, "DELETE", "/api/collections/users/records/"+w.ana.id, nil, nil)
		if got := w.field("users", w.ana.id, "status"); got != anaStatus {
			return fmt.Sprintf("her status is %v", got)
		}
		return ""
	}},
	{"approve own request", allRoles, func(w *world, role string, me person) string {
		id := w.own[role]
		w.s.call(me.token, "PATCH", "/api/collections/friends_requests/records/"+id, nil,
			map[string]any{"status": "approved"})
		if got := w.field("friends_requests", id, "status"); got != "requested" {
			return fmt.Sprintf("own request is %v", got)
		}
		return ""
	}},
	{"change a request between others", allRoles, func(w *world, role string, me person) string {
		target, want := w.boAna, "approved"
		if role == "friend" {
			target, want = w.cyAna, "requested"
		}
		w.s.call(me.token, "PATCH", "/api/collections/friends_requests/records/"+target, nil,
			map[string]any{"status": "approved", "from": me.id})
		w.s.call(me.token, "DELETE", "/api/collections/friends_requests/records/"+target, nil, nil)
		if got := w.field("friends_requests", target, "status"); got != want {
			return fmt.Sprintf("their request is %v", got)
		}
		return ""
	}},
	{"forge a request", allRoles, func(w *world, role string, me person) string {
		w.s.call(me.token, "POST", "/api/collections/friends_requests/records", nil,
			map[string]any{"from": w.ana.id, "to": me.id, "status": "requested"})
		w.s.call(me.token, "POST", "/api/collections/friends_requests/records", nil,
			map[string]any{"from": me.id, "to": w.gus.id, "status": "approved"})
		forged := w.s.records("friends_requests",
			fmt.Sprintf("(from = '%s' && to = '%s') || (from = '%s' && to = '%s' && status = 'approved')",
				w.ana.id, me.id, me.id, w.gus.id))
		if len(forged) > 0 {
			return fmt.Sprintf("made %v", forged)
		}
		return ""
	}},
	{"open an account without Google", allRoles, func(w *world, role string, me person) string {
		for _, token := range []string{"", me.token} {
			w.s.call(token, "POST", "/api/collections/users/records", nil, map[string]any{
				"email": "mom@example.com", "password": "password-123456",
				"passwordConfirm": "password-123456", "name": "Mom"})
		}
		if got := w.s.records("users", "email = 'mom@example.com'"); len(got) > 0 {
			return "an account for mom@example.com"
		}
		var methods struct {
			Password struct{ Enabled bool }
			OTP      struct{ Enabled bool }
		}
		w.s.mustCall("", "GET", "/api/collections/users/auth-methods", nil, nil, &methods)
		if methods.Password.Enabled || methods.OTP.Enabled {
			return fmt.Sprintf("sign-in methods %+v", methods)
		}
		if status, _ := w.s.call("", "POST", "/api/collections/users/request-otp", nil,
			map[string]any{"email": me.email}); status < 400 {
			return "a one-time code was sent"
		}
		return ""
	}},
	{"read requests with her after removal", []string{"former"}, func(w *world, role string, me person) string {
		filter := fmt.Sprintf("from = '%s' || to = '%s'", w.ana.id, w.ana.id)
		if _, ids, _ := w.list(me.token, "friends_requests", q("filter", filter)); len(ids) > 0 {
			return fmt.Sprintf("sees %v", ids)
		}
		if left := w.s.records("friends_requests", fmt.Sprintf("(from = '%s' && to = '%s') || (from = '%s' && to = '%s')",
			w.ana.id, me.id, me.id, w.ana.id)); len(left) > 0 {
			return fmt.Sprintf("removal left %d records", len(left))
		}
		return ""
	}},
}

func TestRules(t *testing.T) {
	w := newWorld(t)

	// What the app needs still works: without this the table would pass on a server that
	// refuses everything.
	t.Run("allowed", func(t *testing.T) {
		_, ids, answer := w.list(w.bo.token, "users", q("filter", "id = '"+w.ana.id+"'"))
		if len(ids) != 1 || answer["items"].([]any)[0].(map[string]any)["status"] != anaStatus {
			t.Errorf("her friend does not read her: %v", answer)
		}
		if _, ids, _ := w.list(w.ana.token, "users", q("filter", "id = '"+w.cy.id+"'")); len(ids) != 1 {
			t.Errorf("she does not read who asked her")
		}
		for _, text := range []string{"ana@example.com", "ANA@Example.com"} {
			if _, ids, _ := w.list(w.eve.token, "search_users", q("email", text)); !reflect.DeepEqual(ids, []string{w.ana.id}) {
				t.Errorf("exact search %q gave %v", text, ids)
			}
		}
		if _, ids, _ := w.list(w.cy.token, "search_users", q("filter", "id = '"+w.ana.id+"' || id = '"+w.gus.id+"'")); len(ids) != 2 {
			t.Errorf("the sender does not see whom he asked: %v", ids)
		}
	})

	for _, a := range attacks {
		for _, role := range a.roles {
			t.Run(a.name+"/"+role, func(t *testing.T) {
				if leak := a.try(w, role, w.actor(role)); leak != "" {
					t.Errorf("%s as %s: %s", a.name, role, leak)
				}
			})
		}
	}

	t.Run("rate limits", func(t *testing.T) {
		w.s.setRateLimits(true)
		limited := func(method, collection string, body any) bool {
			for range 60 {
				if status, _ := w.s.call(w.eve.token, method, "/api/collections/"+collection+"/records",
					q("email", "nobody@example.com"), body); status == 429 {
					return true
				}
			}
			return false
		}
		if !limited("GET", "search_users", nil) {
			t.Error("60 searches in a row were all answered")
		}
		if !limited("POST", "friends_requests", map[string]any{"from": w.eve.id, "to": w.eve.id}) {
			t.Error("60 requests in a row were all taken")
		}
	})
}

package main

import (
	"bytes"
	"encoding/json"
	"fmt"
	"io"
	"net"
	"net/http"
	"net/http/httptest"
	"net/url"
	"os"
	"os/exec"
	"path/filepath"
	"strings"
	"sync"
	"testing"
	"time"
)

// The real server, started from its program on loopback with a fresh data folder, and a
// loopback stand-in for Google's OAuth2 endpoints.

const (
	superEmail    = "root@example.com"
	superPassword = "root-password-0123"
)

type googleUser struct {
	Sub, Name, Email string
}

// fakeGoogle answers the token exchange and the user-info call as Google does, for the codes a
// test hands out.
type fakeGoogle struct {
	*httptest.Server
	mu     sync.Mutex
	codes  map[string]googleUser
	tokens map[string]googleUser
}

func newFakeGoogle(t *testing.T) *fakeGoogle {
	g := &fakeGoogle{codes: map[string]googleUser{}, tokens: map[string]googleUser{}}
	mux := http.NewServeMux()
	mux.HandleFunc("POST /token", func(w http.ResponseWriter, r *http.Request) {
		if err := r.ParseForm(); err != nil || r.PostForm.Get("grant_type") != "authorization_code" ||
			r.PostForm.Get("code_verifier") == "" {
			http.Error(w, `{"error":"invalid_request"}`, http.StatusBadRequest)
			return
		}
		id, secret, _ := r.BasicAuth()
		if id == "" {
			id, secret = r.PostForm.Get("client_id"), r.PostForm.Get("client_secret")
		}
		g.mu.Lock()
		user, ok := g.codes[r.PostForm.Get("code")]
		delete(g.codes, r.PostForm.Get("code")) // a code is good once
		token := fmt.Sprintf("at-%d", time.Now().UnixNano())
		if ok {
			g.tokens[token] = user
		}
		g.mu.Unlock()
		if !ok || id != "google-client" || secret != "google-secret" {
			http.Error(w, `{"error":"invalid_grant"}`, http.StatusBadRequest)
			return
		}
		w.Header().Set("Content-Type", "application/json")
		fmt.Fprintf(w, `{"access_token":%q,"token_type":"Bearer","expires_in":3599}`, token)
	})
	mux.HandleFunc("GET /userinfo", func(w http.ResponseWriter, r *http.Request) {
		g.mu.Lock()
		user, ok := g.tokens[strings.TrimPrefix(r.Header.Get("Authorization"), "Bearer ")]
		g.mu.Unlock()
		if !ok {
			http.Error(w, `{"error":"invalid_token"}`, http.StatusUnauthorized)
			return
		}
		w.Header().Set("Content-Type", "application/json")
		json.NewEncoder(w).Encode(map[string]any{"sub": user.Sub, "name": user.Name,
			"email": user.Email, "email_verified": true})
	})
	g.Server = httptest.NewServer(mux)
	t.Cleanup(g.Close)
	return g
}

func (g *fakeGoogle) code(user googleUser) string {
	g.mu.Lock()
	defer g.mu.Unlock()
	code := fmt.Sprintf("code-%s-%d", user.Sub, time.Now().UnixNano())
	g.codes[code] = user
	return code
}

type server struct {
	t      *testing.T
	base   string
	super  string
	google *fakeGoogle
}

// serverProgram is the built server: HOURLUNE_SERVER when the build made it, else built here.
func serverProgram(t *testing.T) string {
	if path := os.Getenv("HOURLUNE_SERVER"); path != "" {
		return path
	}
	path := filepath.Join(t.TempDir(), "hourlune-server")
	build := exec.Command("go", "build", "-o", path, ".")
	build.Stderr = os.Stderr
	if err := build.Run(); err != nil {
		t.Fatal(err)
	}
	return path
}

func freePort(t *testing.T) int {
	listener, err := net.Listen("tcp", "127.0.0.1:0")
	if err != nil {
		t.Fatal(err)
	}
	defer listener.Close()
	return listener.Addr().(*net.TCPAddr).Port
}

func startServer(t *testing.T) *server {
	program := serverProgram(t)
	dir := t.TempDir()
	upsert := exec.Command(program, "superuser", "upsert", superEmail, superPassword, "--dir", dir)
	if out, err := upsert.CombinedOutput(); err != nil {
		t.Fatalf("superuser: %v\n%s", err, out)
	}
	address := fmt.Sprintf("127.0.0.1:%d", freePort(t))
	var log bytes.Buffer
	serve := exec.Command(program, "serve", "--dir", dir, "--http", address)
	serve.Stdout, serve.Stderr = &log, &log
	if err := serve.Start(); err != nil {
		t.Fatal(err)
	}
	t.Cleanup(func() {
		_ = serve.Process.Kill()
		_ = serve.Wait()
		if t.Failed() {
			t.Logf("server output:\n%s", log.String())
		}
	})
	s := &server{t: t, base: "http://" + address, google: newFakeGoogle(t)}
	deadline := time.Now().Add(20 * time.Second)
	for {
		if response, err := http.Get(s.base + "/api/health"); err == nil {
			response.Body.Close()
			if response.StatusCode == http.StatusOK {
				break
			}
		}
		if time.Now().After(deadline) {
			t.Fatalf("server did not start:\n%s", log.String())
		}
		time.Sleep(50 * time.Millisecond)
	}
	var auth struct{ Token string }
	s.mustCall("", "POST", "/api/collections/_superusers/auth-with-password", nil,
		map[string]any{"identity": superEmail, "password": superPassword}, &auth)
	s.super = auth.Token
	// The operator's part: the Google client, here pointed at the loopback stand-in.
	s.mustCall(s.super, "PATCH", "/api/collections/users", nil, map[string]any{
		"oauth2": map[string]any{"enabled": true, "providers": []map[string]any{{
			"name": "google", "clientId": "google-client", "clientSecret": "google-secret",
			"authURL": s.google.URL + "/auth", "tokenURL": s.google.URL + "/token",
			"userInfoURL": s.google.URL + "/userinfo",
		}}},
	}, nil)
	return s
}

// call sends one request and gives the status and the JSON answer (nil when not JSON).
func (s *server) call(token, method, path string, query url.Values, body any) (int, map[string]any) {
	s.t.Helper()
	var reader io.Reader
	if body != nil {
		raw, _ := json.Marshal(body)
		reader = bytes.NewReader(raw)
	}
	target := s.base + path
	if len(query) > 0 {
		target += "?" + query.Encode()
	}
	request, err := http.NewRequest(method, target, reader)
	if err != nil {
		s.t.Fatal(err)
	}
	if body != nil {
		request.Header.Set("Content-Type", "application/json")
	}
	if token != "" {
		request.Header.Set("Authorization", token)
	}
	response, err := http.DefaultClient.Do(request)
	if err != nil {
		s.t.Fatal(err)
	}
	defer response.Body.Close()
	raw, _ := io.ReadAll(response.Body)
	var answer map[string]any
	_ = json.Unmarshal(raw, &answer)
	return response.StatusCode, answer
}

func (s *server) mustCall(token, method, path string, query url.Values, body, out any) {
	s.t.Helper()
	status, answer := s.call(token, method, path, query, body)
	if status >= 300 {
		s.t.Fatalf("%s %s: %d %v", method, path, status, answer)
	}
	if out != nil {
		raw, _ := json.Marshal(answer)
		if err := json.Unmarshal(raw, out); err != nil {
			s.t.Fatal(err)
		}
	}
}

type person struct {
	id, token, email string
}

// signIn goes through PocketBase's OAuth2 code exchange with the stand-in Google, as the app
// does after the browser's redirect.
func (s *server) signIn(sub, name, email string) person {
	s.t.Helper()
	var auth struct {
		Token  string
		Record struct{ Id, Email string }
	}
	s.mustCall("", "POST", "/api/collections/users/auth-with-oauth2", nil, map[string]any{
		"provider": "google", "code": s.google.code(googleUser{sub, name, email}),
		"codeVerifier": "verifier-0123456789-0123456789-0123456789-0123",
		"redirectUrl":  s.base + "/api/oauth2-redirect", "createData": map[string]any{},
	}, &auth)
	if auth.Record.Email != email {
		s.t.Fatalf("signed in as %q, wanted %q", auth.Record.Email, email)
	}
	return person{id: auth.Record.Id, token: auth.Token, email: email}
}

func (s *server) setRateLimits(enabled bool) {
	s.mustCall(s.super, "PATCH", "/api/settings", nil,
		map[string]any{"rateLimits": map[string]any{"enabled": enabled}}, nil)
}

// records lists a collection as the superuser sees it.
func (s *server) records(collection, filter string) []map[string]any {
	s.t.Helper()
	var page struct{ Items []map[string]any }
	s.mustCall(s.super, "GET", "/api/collections/"+collection+"/records",
		url.Values{"filter": {filter}, "perPage": {"500"}}, nil, &page)
	return page.Items
}

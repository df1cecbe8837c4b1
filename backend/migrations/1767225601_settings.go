package migrations

import (
	"github.com/pocketbase/pocketbase/core"
	m "github.com/pocketbase/pocketbase/migrations"
)

// Limits per client address, on top of PocketBase's own defaults. Search is the only way to learn
// who is on the server and requests are the only thing one person can push at another: both are
// held to a human pace. Labels are matched before the defaults' wildcards.
var rateLimits = []core.RateLimitRule{
	{Label: "search_users:list", Duration: 60, MaxRequests: 30},
	{Label: "search_users:view", Duration: 60, MaxRequests: 30},
	{Label: "friends_requests:create", Duration: 60, MaxRequests: 20},
}

func init() {
	m.Register(func(app core.App) error {
		settings := app.Settings()
		settings.Meta.AppName = "Hourlune"
		settings.RateLimits.Enabled = true
		settings.RateLimits.Rules = append(append([]core.RateLimitRule(nil), rateLimits...),
			settings.RateLimits.Rules...)
		return app.Save(settings)
	}, nil)
}

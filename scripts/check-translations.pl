#!/usr/bin/env perl
# Every visible text has a finished Russian entry.
#
#   perl scripts/check-translations.pl [--lupdate PATH] [--lconvert PATH] [ROOT]
#
# All Russian catalogues (*_ru.ts under src/ and translations/) are merged into a scratch copy
# and lupdate runs over the sources into it, so the catalogues themselves are never touched.
# Fails on:
#   - a text in the sources with no Russian entry, or an unfinished or empty one;
#   - an entry no source text uses any more: a dead entry, or a text built at run time whose
#     literal needs a QT_TRANSLATE_NOOP marker so it stays checked;
#   - a "translation" with Latin words and no Cyrillic letter (the English left in place);
#   - two catalogues translating the same text differently (which one wins depends on load order);
#   - a QML text property given a bare English literal instead of qsTr/qsTranslate.
use strict;
use warnings;
use File::Find;
use File::Temp qw(tempdir);
use Getopt::Long;

binmode(STDOUT, ":encoding(UTF-8)");

my $qtbin = '/usr/lib/qt6/bin';
my ($lupdate, $lconvert) = ("$qtbin/lupdate", "$qtbin/lconvert");
GetOptions('lupdate=s' => \$lupdate, 'lconvert=s' => \$lconvert) or die "bad options\n";
my $root = shift // '.';
$root =~ s{/+$}{};

# Texts that read the same in Russian (none yet): "context\tsource".
my %same_in_russian = ();
# Widget gallery for developers only (--gallery): its sample texts are not shown to users.
my @qml_exempt = (qr{/shared/ui/Gallery\.qml$});

my (@catalogues, @qml);
find({
        wanted => sub {
            if (-d $_ && ($_ =~ /^build/ || $_ eq '.git')) { $File::Find::prune = 1; return; }
            push @catalogues, $File::Find::name if /_ru\.ts$/;
            push @qml, $File::Find::name if /\.qml$/ && $File::Find::name =~ m{^\Q$root\E/src/};
        },
        no_chdir => 0,
    },
    grep { -d } ("$root/src", "$root/translations"));
@catalogues = sort @catalogues;
die "no Russian catalogues under $root\n" unless @catalogues;

my @problems;

# Messages of a .ts file: [context, source, translation text, type, has numerus forms].
sub messages {
    my ($file) = @_;
    open(my $fh, '<:encoding(UTF-8)', $file) or die "$file: $!\n";
    local $/;
    my $xml = <$fh>;
    my @out;
    while ($xml =~ m{<context>(.*?)</context>}gs) {
        my $ctx = $1;
        my ($name) = $ctx =~ m{<name>(.*?)</name>}s;
        while ($ctx =~ m{<message\b[^>]*>(.*?)</message>}gs) {
            my $m = $1;
            my ($source) = $m =~ m{<source>(.*?)</source>}s;
            next unless defined $source;
            my ($attrs, $text) = $m =~ m{<translation\b([^>]*)>(.*?)</translation>}s;
            my $empty = 0;
            if (!defined $attrs) {
                ($attrs) = $m =~ m{<translation\b([^>]*)/>}s;
                $attrs //= '';
                $text = '';
            }
            my ($type) = $attrs =~ /type="(\w+)"/;
            my $forms = join("\n", $text =~ m{<numerusform>(.*?)</numerusform>}gs);
            $text = $forms if $text =~ /<numerusform>/;
            push @out, [$name, $source, $text, $type // '', $file];
        }
    }
    return @out;
}

sub show { my ($ctx, $src) = @_; return "\"$src\" ($ctx)"; }
sub rel { my ($f) = @_; $f =~ s{^\Q$root\E/}{}; return $f; }

# Each catalogue on its own, and agreement between them.
my %seen;
for my $file (@catalogues) {
    for my $m (messages($file)) {
        my ($ctx, $src, $text, $type) = @$m;
        next if $type eq 'vanished' || $type eq 'obsolete';
        my $key = "$ctx\t$src";
        if ($type eq 'unfinished' || $text eq '') {
            push @problems, rel($file) . ': unfinished Russian for ' . show($ctx, $src);
            next;
        }
        if (exists $seen{$key} && $seen{$key}[0] ne $text) {
            push @problems, rel($file) . ': ' . show($ctx, $src) . " is \"$text\" here but \"$seen{$key}[0]\" in " .
              rel($seen{$key}[1]);
        }
        $seen{$key} //= [$text, $file];
        my $words = $text =~ s/%(?:\d+|n|L\d+)//gr;
        if ($words !~ /\p{Cyrillic}/ && $words =~ /[A-Za-z]{2}/ && !$same_in_russian{$key}) {
            push @problems, rel($file) . ': English left as the Russian of ' . show($ctx, $src);
        }
    }
}

# The sources against the merged catalogues.
my $scratch = tempdir(CLEANUP => 1);
my $merged = "$scratch/merged_ru.ts";
system($lconvert, '-target-language', 'ru_RU', (map { ('-i', $_) } @catalogues), '-o', $merged) == 0
  or die "lconvert failed\n";
my $log = `"$lupdate" -locations none -extensions qml,js,cpp,h,mm "$root/src" -ts "$merged" 2>&1`;
die "lupdate failed:\n$log" if $? != 0;
for my $m (messages($merged)) {
    my ($ctx, $src, $text, $type) = @$m;
    if ($type eq 'vanished' || $type eq 'obsolete') {
        push @problems, 'no source uses ' . show($ctx, $src) .
          ' any more: remove it, or mark a text built at run time with QT_TRANSLATE_NOOP';
    } elsif ($type eq 'unfinished' || $text eq '') {
        push @problems, 'no Russian for ' . show($ctx, $src);
    }
}

# Bare literals on the properties that put text on screen or before a screen reader.
my $prop = qr/\b(?:text|title|placeholderText|hint|label|Accessible\.name|Accessible\.description|ToolTip\.text)/;
for my $file (sort @qml) {
    next if grep { $file =~ $_ } @qml_exempt;
    open(my $fh, '<:encoding(UTF-8)', $file) or die "$file: $!\n";
    while (my $line = <$fh>) {
        next if $line =~ m{^\s*//};
        while ($line =~ /$prop\s*:\s*(["'])((?:(?!\1).)*[A-Za-z]{2}(?:(?!\1).)*)\1/g) {
            push @problems, rel($file) . ":$.: bare text \"$2\" (wrap it in qsTranslate)";
        }
    }
}

if (@problems) {
    print "$_\n" for @problems;
    printf "translations: %d problem(s)\n", scalar @problems;
    exit 1;
}
printf "translations: ok (%d catalogues)\n", scalar @catalogues;

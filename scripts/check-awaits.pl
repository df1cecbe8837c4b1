#!/usr/bin/env perl
# Finds awaits that GCC 12 miscompiles: it destroys the temporaries of a co_await expression
# twice, so a task (or any awaitable) made by a call inside the expression is freed twice.
# Allowed: `co_await std::move(name)` and `co_await name`. Refused: `co_await f(...)` and any
# co_await inside an if/while/switch/for condition. See docs/ARCHITECTURE.md, "Coroutines".
#   scripts/check-awaits.pl <files or folders...>   (exit 1 when something is found)
use strict;
use warnings;
use File::Find;

my @files;
for my $arg (@ARGV ? @ARGV : ('src')) {
    if (-d $arg) {
        find(sub { push @files, $File::Find::name if /\.(cpp|h|mm)\z/ }, $arg);
    } else {
        push @files, $arg;
    }
}

# Comments and literals become blanks of the same shape, so line numbers stay right.
sub blank {
    my ($text) = @_;
    $text =~ s{(//[^\n]*|/\*.*?\*/|R"(\w*)\(.*?\)\2"|"(?:\\.|[^"\\\n])*"|'(?:\\.|[^'\\\n])*')}{
        my $m = $1; $m =~ s/[^\n]/ /g; $m
    }gse;
    return $text;
}

sub line_of { my ($text, $pos) = @_; return 1 + (substr($text, 0, $pos) =~ tr/\n//) }

my $found = 0;
for my $file (sort @files) {
    open(my $fh, '<', $file) or die "$file: $!\n";
    my $text = blank(do { local $/; <$fh> });
    close $fh;

    while ($text =~ /\bco_await\b\s*+(?!std\s*::\s*move\s*\()([\w:.\->\s]*?)\s*(?:<[^;{}()]*>)?\s*\(/g) {
        next if $1 eq '';
        my $line = line_of($text, $-[0]);
        print "$file:$line: co_await on a call: name the awaited task first "
            . "(auto t = f(); co_await std::move(t);)\n";
        $found = 1;
    }
    while ($text =~ /\b(if|while|switch|for)\s*\(/g) {
        my ($keyword, $start) = ($1, $+[0]);
        my ($depth, $i) = (1, $start);
        while ($depth > 0 && $i < length $text) {
            my $c = substr($text, $i++, 1);
            $depth++ if $c eq '(';
            $depth-- if $c eq ')';
        }
        my $condition = substr($text, $start, $i - $start);
        if ($condition =~ /\bco_await\b/) {
            my $line = line_of($text, $start + $-[0]);
            print "$file:$line: co_await inside a '$keyword' condition: await into a named "
                . "value first\n";
            $found = 1;
        }
        pos($text) = $start;
    }
}
exit $found;

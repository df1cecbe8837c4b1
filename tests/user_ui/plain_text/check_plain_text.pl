#!/usr/bin/perl
# Fails when a QML text element can show markup: every Text, TextEdit, TextArea and Label element
# in the given folders must set `textFormat: Text.PlainText` (TextEdit.PlainText for TextEdit and
# TextArea), and no file may ask for rich, styled, markdown or automatic text. The shared text
# styles set it once for every use; names, statuses and places come from other people.
#   check_plain_text.pl <folder>...
use strict;
use warnings;
use File::Find;

my @files;
find(sub { push @files, $File::Find::name if /\.qml$/ }, @ARGV);
die "no .qml files under @ARGV\n" unless @files;

my $failures = 0;
for my $file (sort @files) {
    open(my $fh, '<', $file) or die "$file: $!\n";
    local $/;
    my $source = <$fh>;
    close $fh;
    my $code = blank_comments_and_strings($source);

    while ($code =~ /textFormat\s*:\s*(?:Text|TextEdit)\.(RichText|StyledText|MarkdownText|AutoText)/g) {
        report($file, $source, $-[0], "asks for $1");
    }
    while ($code =~ /(?<![\w.])(Text|TextEdit|TextArea|Label)\s*\{/g) {
        my ($type, $open) = ($1, $+[0] - 1);
        my $close = matching_brace($code, $open);
        my $body = substr($code, $open + 1, $close - $open - 1);
        # Only the element's own bindings: nested objects are their own elements.
        1 while $body =~ s/\{[^{}]*\}//g;
        my $format = $type eq 'Text' || $type eq 'Label' ? 'Text' : '(?:Text|TextEdit)';
        report($file, $source, $-[0], "$type without textFormat: Text.PlainText")
            unless $body =~ /\btextFormat\s*:\s*$format\.PlainText\b/;
        pos($code) = $open + 1;
    }
}
print "plain-text check: ", scalar(@files), " files, $failures problem(s)\n";
exit($failures ? 1 : 0);

sub report {
    my ($file, $source, $at, $what) = @_;
    my $line = 1 + (substr($source, 0, $at) =~ tr/\n//);
    print "$file:$line: $what\n";
    $failures++;
}

# Comments and string contents become spaces (same length, newlines kept).
sub blank_comments_and_strings {
    my ($s) = @_;
    $s =~ s{(//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\])*"|'(?:\\.|[^'\\])*'|`(?:\\.|[^`\\])*`)}{
        my $m = $1;
        my $keep = $m =~ /^["'`]/ ? substr($m, 0, 1) : '';
        my $inner = $keep ? substr($m, 1, -1) : $m;
        $inner =~ s/[^\n]/ /g;
        $keep ? $keep . $inner . $keep : $inner;
    }gse;
    return $s;
}

sub matching_brace {
    my ($s, $open) = @_;
    my $depth = 0;
    for my $i ($open .. length($s) - 1) {
        my $c = substr($s, $i, 1);
        $depth++ if $c eq '{';
        $depth-- if $c eq '}';
        return $i if $depth == 0;
    }
    return length($s);
}

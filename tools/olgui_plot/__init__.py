"""The figures of olgui results; tools/olgui-plot is the command."""
